// Running out of memory for real in the 32-bit process: array new raises the framework's
// CMemoryException, and a CMyDIB keeps, and later releases, the blocks it got.
#include <gtest/gtest.h>

#include "bmpfixture.h"
#include "livebytes.h"
#include "mydib.h"

#include <cstdlib>
#include <new>
#include <vector>

namespace {

// The largest block malloc can give now.
std::size_t LargestBlock() {
  std::size_t lo = 0, hi = 0xFFFFFFF0u;
  while (hi - lo > (1u << 20)) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (void* p = std::malloc(mid)) {
      std::free(p);
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return lo;
}

class OutOfMemory : public ::testing::Test {
 protected:
  // Reads a 24-bit header of width x height whose pixels the file does not hold.
  CMemoryException* ReadExpectingMemoryException(LONG width, LONG height) {
    fixture::Bmp bmp;
    bmp.width = width;
    bmp.height = height;
    bmp.pixels = fixture::Bytes(16, 0);
    const auto path = dir_.Write("huge.bmp", fixture::Encode(bmp));
    CFile file;
    EXPECT_TRUE(file.Open(path.wstring().c_str(), CFile::modeRead));
    try {
      dib_->Read(&file);
    } catch (CMemoryException* e) {
      return e;
    }
    return nullptr;
  }

  fixture::ScratchDir dir_;
  CMyDIB* dib_ = new CMyDIB;
};

TEST_F(OutOfMemory, APixelBlockTooLargeForTheProcessLeavesOnlyTheHeaderBlock) {
  CMemoryException* e = ReadExpectingMemoryException(0x5000, 0xFFFF);  // 3.75 GiB of pixels
  ASSERT_NE(nullptr, e) << "the read raised no CMemoryException";
  EXPECT_NE(nullptr, dib_->m_pBMI);
  EXPECT_EQ(nullptr, dib_->m_pBits);
  EXPECT_EQ(nullptr, dib_->m_pWorkBits);
  e->Delete();
  const std::size_t held = livebytes::Count();
  delete dib_;
  EXPECT_EQ(40u + sizeof(CMyDIB), held - livebytes::Count())
      << "deleting the object releases its header block and itself";
}

TEST_F(OutOfMemory, AWorkingBlockThatCannotBeHadLeavesTheFirstTwoBlocks) {
  // Leave the address space with exactly one free block large enough for the pixel block:
  // reserve one, fill every other such block with ballast, then give the reserved one back.
  const std::size_t size = LargestBlock() - (8u << 20);
  void* reserved = std::malloc(size);
  ASSERT_NE(nullptr, reserved);
  std::vector<void*> ballast;
  while (void* p = std::malloc(size)) ballast.push_back(p);
  std::free(reserved);
  const LONG width = 4096;  // rows of 12288 bytes
  const LONG height = static_cast<LONG>(size / 12288);

  CMemoryException* e = ReadExpectingMemoryException(width, height);
  ASSERT_NE(nullptr, e) << "the read raised no CMemoryException";
  EXPECT_NE(nullptr, dib_->m_pBMI);
  EXPECT_NE(nullptr, dib_->m_pBits);
  EXPECT_EQ(nullptr, dib_->m_pWorkBits);
  e->Delete();
  const std::size_t held = livebytes::Count();
  delete dib_;
  EXPECT_EQ(40u + std::size_t{12288} * height + sizeof(CMyDIB), held - livebytes::Count())
      << "deleting the object releases both blocks and itself";
  for (void* p : ballast) std::free(p);
}

TEST_F(OutOfMemory, ArrayNewRaisesTheOneStaticMemoryException) {
  CMemoryException* caught[2] = {};
  volatile std::size_t size = 0xFFF00000u;
  for (CMemoryException*& c : caught) {
    try {
      BYTE* block = new BYTE[size];
      delete[] block;
    } catch (CMemoryException* e) {
      c = e;
      e->Delete();  // the static object survives Delete
    }
  }
  ASSERT_NE(nullptr, caught[0]);
  EXPECT_EQ(caught[0], caught[1]);
  TCHAR text[64];
  EXPECT_TRUE(caught[0]->GetErrorMessage(text, 64));
  EXPECT_STREQ(L"Out of memory.", text);
  delete dib_;
}

}  // namespace
