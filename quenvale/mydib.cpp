/*
 * Loads an uncompressed BMP into separately owned header, pixel and working blocks, and flips rows
 * between file order and top-down order. Read fills the header and file-order pixels; CopyRows(1)
 * must then run before the pixel steps, and CopyRows(2) after them, because Draw shows only the
 * file-order block. Sizes are computed in 64 bits and checked before they are narrowed for an
 * allocation.
 */
#include "mydib.h"

#include <cstdint>
#include <cstring>

namespace {

// Colour-table entries that follow the information header.
int ColourCount(WORD bitCount) {
  switch (bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

// Sizes a read can hold: no negative width or height, and a row length and a pixel size that
// fit in 32 bits.
bool FitsInBlocks(const BITMAPINFOHEADER& header) {
  if (header.biWidth < 0 || header.biHeight < 0) return false;
  // The + 7 matches the rounding in DibStride: at 24 bits, width 89478485 gives exactly INT32_MAX
  // and passes, one more fails.
  if (int64_t{header.biBitCount} * header.biWidth + 7 > INT32_MAX) return false;
  return DibPixelSize(header) <= UINT32_MAX;
}

// The pictures this reader takes: uncompressed, a header of at least 40 bytes, and sizes that
// fit in its blocks.
bool IsReadable(const BITMAPINFOHEADER& header) {
  return header.biSize >= sizeof(BITMAPINFOHEADER) && header.biCompression == BI_RGB &&
         FitsInBlocks(header);
}

// The block was allocated as a BYTE array, so it is deleted as one.
void ReleaseHeader(BITMAPINFO*& info) {
  delete[] reinterpret_cast<BYTE*>(info);
  info = nullptr;
}

}  // namespace

uint64_t DibStride(const BITMAPINFOHEADER& header) {
  // Width 5 at 24 bits: 127 / 8 = 15 bytes, padded to 16.
  const int64_t t = (int64_t{header.biBitCount} * header.biWidth + 7) / 8;
  return t <= 0 ? 0 : (uint64_t(t) + 3) / 4 * 4;
}

uint64_t DibPixelSize(const BITMAPINFOHEADER& header) {
  return header.biHeight <= 0 ? 0 : DibStride(header) * uint64_t(header.biHeight);
}

BOOL HoldsWorkingCopy(const CMyDIB& dib) {
  if (dib.m_pBMI == nullptr || dib.m_pBits == nullptr || dib.m_pWorkBits == nullptr) return FALSE;
  const BITMAPINFOHEADER& header = dib.m_pBMI->bmiHeader;
  // The last test keeps CopyRows, which moves 3 x width bytes per row, inside blocks of stride x
  // height bytes.
  return FitsInBlocks(header) && header.biWidth > 0 && header.biHeight > 0 &&
         DibStride(header) >= 3 * uint64_t(header.biWidth);
}

CMyDIB::CMyDIB() : m_pBMI(nullptr), m_pBits(nullptr), m_pWorkBits(nullptr) {}

CMyDIB::~CMyDIB() {
  delete[] reinterpret_cast<BYTE*>(m_pBMI);
  delete[] m_pBits;
  delete[] m_pWorkBits;
}

BOOL CMyDIB::Read(CFile* pFile) {
  // A second read starts from an empty object.
  ReleaseHeader(m_pBMI);
  delete[] m_pBits;
  m_pBits = nullptr;
  delete[] m_pWorkBits;
  m_pWorkBits = nullptr;

  BITMAPFILEHEADER bmBFH;
  BITMAPINFOHEADER bmBIH;
  // bfOffBits counts from the file header, so a picture may begin partway through the file.
  const ULONGLONG start = pFile->GetPosition();
  if (pFile->Read(&bmBFH, sizeof bmBFH) != sizeof bmBFH) return FALSE;
  if (bmBFH.bfType != 0x4D42) return FALSE;
  if (pFile->Read(&bmBIH, sizeof bmBIH) != sizeof bmBIH) return FALSE;
  if (!IsReadable(bmBIH)) return FALSE;

  // The header block describes exactly what it holds: a 40-byte header and n colours.
  const int n = ColourCount(bmBIH.biBitCount);
  bmBIH.biSize = sizeof bmBIH;
  // GDI sizes the table by biClrUsed; a larger count would make it read past this block.
  if (bmBIH.biClrUsed > static_cast<DWORD>(n)) bmBIH.biClrUsed = n;

  m_pBMI = reinterpret_cast<BITMAPINFO*>(new BYTE[sizeof bmBIH + 4 * n]);
  std::memcpy(m_pBMI, &bmBIH, sizeof bmBIH);
  if (n > 0 && pFile->Read(m_pBMI->bmiColors, 4 * n) != static_cast<UINT>(4 * n)) {
    ReleaseHeader(m_pBMI);
    return FALSE;
  }

  const DWORD pixelSize = static_cast<DWORD>(DibPixelSize(bmBIH));
  m_pBits = new BYTE[pixelSize];
  m_pWorkBits = new BYTE[pixelSize];
  pFile->Seek(static_cast<LONGLONG>(start + bmBFH.bfOffBits), CFile::begin);
  if (pFile->Read(m_pBits, pixelSize) == pixelSize) return TRUE;

  // The working block stays until the next Read or the destructor; the null header makes CopyRows
  // and Draw do nothing.
  ReleaseHeader(m_pBMI);
  delete[] m_pBits;
  m_pBits = nullptr;
  return FALSE;
}

BOOL CMyDIB::CopyRows(int nDirection) {
  if ((nDirection != 1 && nDirection != 2) || !HoldsWorkingCopy(*this)) return TRUE;
  const BYTE* source = nDirection == 1 ? m_pBits : m_pWorkBits;
  BYTE* destination = nDirection == 1 ? m_pWorkBits : m_pBits;
  // Equals the 24-bit file stride only when a multiple of 4, as CanCompute demands: width 510
  // gives 1530, not 1532.
  const std::size_t row = 3 * static_cast<std::size_t>(m_pBMI->bmiHeader.biWidth);
  // With height 3, rows 2, 1, 0 land in 0, 1, 2; the same flip undoes itself.
  for (LONG y = m_pBMI->bmiHeader.biHeight - 1, r = 0; y >= 0; --y, ++r)
    std::memcpy(destination + r * row, source + y * row, row);
  return TRUE;
}

BOOL CMyDIB::Draw(CDC* pDC, CRect* pSrcRect, CRect* pDestRect) {
  if (m_pBMI == nullptr) return FALSE;
  return StretchDIBits(pDC->m_hDC, pDestRect->left, pDestRect->top, pDestRect->Width(),
                       pDestRect->Height(), pSrcRect->left, pSrcRect->top, pSrcRect->Width(),
                       pSrcRect->Height(), m_pBits, m_pBMI, DIB_RGB_COLORS, SRCCOPY) != 0;
}
