// CMyDIB::Draw hands its rectangles to StretchDIBits unchanged (native build: the native
// StretchDIBits records what it receives).
#include <gtest/gtest.h>

#include "bmpfixture.h"
#include "mydib.h"

namespace {

class DrawArgs : public ::testing::Test {
 protected:
  // The recorder g_nativeStretch is shared by the tests here, so it is cleared before each one;
  // otherwise the call count and arguments of an earlier test would carry over.
  void SetUp() override {
    g_nativeStretch = {};
    fixture::Bmp bmp;
    ASSERT_TRUE(fixture::ReadPicture(dir_, bmp, &dib_));
    // A made-up handle is enough, because the native StretchDIBits just records it for comparison.
    dc_.m_hDC = reinterpret_cast<HDC>(0x1234);
  }

  fixture::ScratchDir dir_;
  CMyDIB dib_;
  CDC dc_;
};

TEST_F(DrawArgs, PassesTheEdgesAndTheirDifferencesUnchanged) {
  struct Case {
    CRect src, dest;
    int args[8];
  };
  // args holds x, y, width and height of the destination, then of the source. Right minus left
  // gives the width: 100 to 0 is -100, and the sign has to survive because StretchDIBits mirrors
  // on it.
  const Case cases[] = {
      {{1, 1, 513, 513}, {10, 20, 110, 70}, {10, 20, 100, 50, 1, 1, 512, 512}},
      {{0, 0, 4, 3}, {100, 5, 0, 8}, {100, 5, -100, 3, 0, 0, 4, 3}},
      {{4, 3, 0, 0}, {0, 0, 4, -3}, {0, 0, 4, -3, 4, 3, -4, -3}},
  };
  for (const Case& c : cases) {
    CRect src = c.src, dest = c.dest;
    g_nativeStretch.result = 1;
    EXPECT_TRUE(dib_.Draw(&dc_, &src, &dest));
    EXPECT_EQ(0, std::memcmp(c.args, g_nativeStretch.args, sizeof c.args))
        << "dest " << g_nativeStretch.args[0] << "," << g_nativeStretch.args[1] << " "
        << g_nativeStretch.args[2] << "x" << g_nativeStretch.args[3] << "; src "
        << g_nativeStretch.args[4] << "," << g_nativeStretch.args[5] << " "
        << g_nativeStretch.args[6] << "x" << g_nativeStretch.args[7];
  }
  // After the loop the recorder holds the last case's call.
  EXPECT_EQ(dc_.m_hDC, g_nativeStretch.dc);
  EXPECT_EQ(dib_.m_pBits, g_nativeStretch.bits);
  EXPECT_EQ(dib_.m_pBMI, g_nativeStretch.info);
  EXPECT_EQ(UINT{DIB_RGB_COLORS}, g_nativeStretch.usage);
  EXPECT_EQ(DWORD{SRCCOPY}, g_nativeStretch.rop);
}

TEST_F(DrawArgs, AnyNonZeroResultIsSuccessAndZeroIsFailure) {
  CRect src(0, 0, 4, 3), dest(0, 0, 4, 3);
  // The -1 rules out a test for results above zero.
  for (int result : {1, 3, -1, 0}) {
    g_nativeStretch.result = result;
    EXPECT_EQ(result != 0 ? TRUE : FALSE, dib_.Draw(&dc_, &src, &dest)) << result;
  }
}

TEST_F(DrawArgs, AnObjectWithoutHeaderDrawsNothing) {
  CMyDIB empty;
  CRect src(0, 0, 4, 3), dest(0, 0, 4, 3);
  // With 1 waiting as the result, FALSE shows that Draw stopped before the call.
  g_nativeStretch.result = 1;
  EXPECT_FALSE(empty.Draw(&dc_, &src, &dest));
  EXPECT_EQ(0, g_nativeStretch.calls);
}

}  // namespace
