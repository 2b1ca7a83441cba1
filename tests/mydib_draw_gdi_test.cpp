// CMyDIB::Draw into a real memory device context with a DIB section, read back.
#include <gtest/gtest.h>

#include "bmpfixture.h"
#include "mydib.h"

namespace {

// A 32-bit top-down DIB section selected into a memory DC, cleared to a marker colour.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height asks for top-down rows, so with 32-bit pixels, which need no filler, pixel
    // (x, y) is element y * width + x.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    dc.m_hDC = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc.m_hDC, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&pixels_),
                               nullptr, 0);
    // The DC's first bitmap is kept because the destructor has to select it back: a bitmap should
    // be out of every DC before DeleteObject, and the DC goes last.
    old_ = SelectObject(dc.m_hDC, bitmap_);
    Clear();
  }
  ~Canvas() {
    SelectObject(dc.m_hDC, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc.m_hDC);
  }

  void Clear() {
    // GDI may still hold batched drawing calls. They have to finish before the memory is touched
    // directly, or a late one could overwrite the marker; Pixels flushes for the same reason.
    GdiFlush();
    for (int i = 0; i < width_ * height_; ++i) pixels_[i] = 0x00ABCDEF;
  }
  std::vector<uint32_t> Pixels() const {
    GdiFlush();
    return std::vector<uint32_t>(pixels_, pixels_ + width_ * height_);
  }
  // Copies the whole canvas for one pixel and does not check the range, which suits canvases this
  // small.
  uint32_t At(int x, int y) const { return Pixels()[y * width_ + x]; }

  CDC dc;

 private:
  int width_, height_;
  uint32_t* pixels_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

class DrawGdi : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::Bmp bmp;
    bmp.width = 4;
    bmp.height = 3;
    // Bottom-up rows of 4 pixels: pixel (x, y) from the top is blue x, green y, red 0x80.
    bmp.pixels.resize(36);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) {
        // Rows are 12 bytes and the bottom one is stored first, so pixel (1, 0) at the top starts
        // at 2 * 12 + 3 = 27.
        const int at = (2 - y) * 12 + 3 * x;
        bmp.pixels[at] = static_cast<uint8_t>(x);
        bmp.pixels[at + 1] = static_cast<uint8_t>(y);
        bmp.pixels[at + 2] = 0x80;
      }
    ASSERT_TRUE(fixture::ReadPicture(dir_, bmp, &dib_));
  }

  // The value a canvas pixel should have, with red in the third byte: (3, 2) gives 0x800203.
  static uint32_t Colour(int x, int y) { return 0x800000u | (y << 8) | x; }

  fixture::ScratchDir dir_;
  CMyDIB dib_;
};

TEST_F(DrawGdi, DrawsThePictureWhereTheDestinationSays) {
  Canvas canvas(8, 6);
  // Both rectangles are 4 x 3, so nothing is stretched. Right and bottom are exclusive, which puts
  // (6, 4) just outside the drawn area and (0, 0) outside it on the other side.
  CRect src(0, 0, 4, 3), dest(2, 1, 6, 4);
  EXPECT_TRUE(dib_.Draw(&canvas.dc, &src, &dest));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Colour(x, y), canvas.At(2 + x, 1 + y)) << x << "," << y;
  EXPECT_EQ(0x00ABCDEFu, canvas.At(0, 0));
  EXPECT_EQ(0x00ABCDEFu, canvas.At(6, 4));
}

TEST_F(DrawGdi, DrawsWhatStretchDIBitsDrawsWithTheRectanglesDifferences) {
  struct Case {
    CRect src, dest;
  };
  // The first destination runs from 7 to 3, a width of -4. The second source is far larger than
  // the 4 x 3 picture.
  const Case cases[] = {
      {{0, 0, 4, 3}, {7, 0, 3, 3}},    // reversed destination: mirrored
      {{1, 1, 513, 513}, {1, 1, 513, 513}},
      {{0, 0, 2, 2}, {0, 0, 8, 6}},    // stretched
      {{0, 0, 4, 3}, {0, 5, 4, 2}},    // upside down
  };
  for (const Case& c : cases) {
    // One canvas is drawn by Draw and one by a direct StretchDIBits call. Comparing them whole
    // also catches pixels changed outside the destination, since both start from the same marker.
    Canvas drawn(8, 6), expected(8, 6);
    CRect src = c.src, dest = c.dest;
    dib_.Draw(&drawn.dc, &src, &dest);
    StretchDIBits(expected.dc.m_hDC, c.dest.left, c.dest.top, c.dest.right - c.dest.left,
                  c.dest.bottom - c.dest.top, c.src.left, c.src.top, c.src.right - c.src.left,
                  c.src.bottom - c.src.top, dib_.m_pBits, dib_.m_pBMI, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(expected.Pixels(), drawn.Pixels())
        << "src " << c.src.left << "," << c.src.top << "," << c.src.right << "," << c.src.bottom
        << " dest " << c.dest.left << "," << c.dest.top << "," << c.dest.right << ","
        << c.dest.bottom;
  }
}

TEST_F(DrawGdi, LeavesTheBlocksAsTheyWere) {
  Canvas canvas(4, 3);
  // Copies are taken before drawing: 40 bytes of header and three rows of 12 bytes of pixels.
  const fixture::Bytes header(reinterpret_cast<BYTE*>(dib_.m_pBMI),
                              reinterpret_cast<BYTE*>(dib_.m_pBMI) + 40);
  const fixture::Bytes bits(dib_.m_pBits, dib_.m_pBits + 36);
  CRect rect(0, 0, 4, 3);
  dib_.Draw(&canvas.dc, &rect, &rect);
  EXPECT_EQ(header, fixture::Bytes(reinterpret_cast<BYTE*>(dib_.m_pBMI),
                                   reinterpret_cast<BYTE*>(dib_.m_pBMI) + 40));
  EXPECT_EQ(bits, fixture::Bytes(dib_.m_pBits, dib_.m_pBits + 36));
}

TEST_F(DrawGdi, AnObjectWithoutHeaderReturnsFalse) {
  Canvas canvas(4, 3);
  CMyDIB empty;
  CRect rect(0, 0, 4, 3);
  EXPECT_FALSE(empty.Draw(&canvas.dc, &rect, &rect));
  EXPECT_EQ(0x00ABCDEFu, canvas.At(0, 0));
}

}  // namespace
