#include "greydither.h"

#include <cstddef>

// Pixel (x, y) of a working copy starts at byte 3x + 3yW. The index is formed in size_t, which
// gives the same number as int arithmetic for every picture that fits in an int, and stays
// right for the larger ones a native build can hold.

namespace {

bool IsWorkable(const CMyDIB* dib) {
  return dib != nullptr && HoldsWorkingCopy(*dib) && dib->m_pBMI->bmiHeader.biBitCount == 24;
}

std::size_t PixelIndex(LONG x, LONG y, LONG width) {
  return 3 * std::size_t(x) + 3 * (std::size_t(y) * std::size_t(width));
}

}  // namespace

BOOL CanCompute(const CMyDIB& first, const CMyDIB& second) {
  const BITMAPINFOHEADER& a = first.m_pBMI->bmiHeader;
  const BITMAPINFOHEADER& b = second.m_pBMI->bmiHeader;
  return a.biBitCount == 24 && b.biBitCount == 24 && a.biWidth == b.biWidth &&
         a.biHeight == b.biHeight && a.biWidth > 0 && a.biHeight > 0 && a.biWidth % 4 == 0;
}

void ConvertToGrey(CMyDIB* pDIB) {
  if (!IsWorkable(pDIB)) return;
  const LONG width = pDIB->m_pBMI->bmiHeader.biWidth;
  const LONG height = pDIB->m_pBMI->bmiHeader.biHeight;
  BYTE* bits = pDIB->m_pWorkBits;
  for (LONG y = 0; y < height; ++y) {
    for (LONG x = 0; x < width; ++x) {
      const std::size_t i = PixelIndex(x, y, width);
      // Left to right: 0.299 R + 0.587 G first, then + 0.114 B, each step rounded to double.
      const double grey = 0.299 * bits[i + 2] + 0.587 * bits[i + 1] + 0.114 * bits[i];
      bits[i] = bits[i + 1] = bits[i + 2] = static_cast<BYTE>(static_cast<int>(grey));
    }
  }
}

void DitherWithMatrix(const CMyDIB* pGrey, CMyDIB* pTarget, const int aryMatrix[3][3]) {
  if (!IsWorkable(pGrey) || !IsWorkable(pTarget) || aryMatrix == nullptr) return;
  const LONG width = pGrey->m_pBMI->bmiHeader.biWidth;
  const LONG height = pGrey->m_pBMI->bmiHeader.biHeight;
  if (pTarget->m_pBMI->bmiHeader.biWidth != width ||
      pTarget->m_pBMI->bmiHeader.biHeight != height)
    return;

  const BYTE* grey = pGrey->m_pWorkBits;
  BYTE* out = pTarget->m_pWorkBits;
  for (LONG y = 0; y < height - 3; y += 3) {
    for (LONG x = 0; x < width - 3; x += 3) {
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
          const std::size_t index = PixelIndex(x + j, y + i, width);
          const BYTE value = grey[index] > aryMatrix[i][j] ? 255 : 0;
          out[index] = out[index + 1] = out[index + 2] = value;
        }
      }
    }
  }
}
