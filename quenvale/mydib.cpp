#include "mydib.h"

#include <emmintrin.h>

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

// The pictures this reader takes: uncompressed, a header of at least 40 bytes, no negative
// size, and rows and pixel data whose sizes fit in 32 bits.
bool IsReadable(const BITMAPINFOHEADER& header) {
  if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biCompression != BI_RGB) return false;
  if (header.biWidth < 0 || header.biHeight < 0) return false;
  if (int64_t{header.biBitCount} * header.biWidth + 7 > INT32_MAX) return false;
  return uint64_t{DibStride(header)} * static_cast<uint64_t>(header.biHeight) <= UINT32_MAX;
}

// Row copies of pictures at least this large bypass the caches: the copy would push out more
// than the next step could find there again.
constexpr std::size_t kStreamingCopy = 16u << 20;

// Copies n bytes from the end down, with stores that go straight to memory. CopyRows reads its
// source rows bottom-up, so copying each row from its end makes the whole read one descending
// run, which the processor's prefetching follows; rows copied from their start would break it
// up into short runs. Each 64 bytes are loaded before the 64 above them are stored: blocks
// that lie a few bytes apart modulo 4 KB would otherwise make loads wait on the stores just
// made (the processor matches them by their low address bits).
void StreamRowDown(BYTE* destination, const BYTE* source, std::size_t n) {
  const std::size_t tail = reinterpret_cast<uintptr_t>(destination + n) & 15;
  if (n < 128 + tail) {
    std::memcpy(destination, source, n);
    return;
  }
  std::size_t end = n - tail;
  std::memcpy(destination + end, source + end, tail);
  auto load = [source](std::size_t at, __m128i* v) {
    for (int k = 0; k < 4; ++k)
      v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + at - 16 * (k + 1)));
  };
  __m128i v[4], next[4];
  load(end, v);
  for (; end >= 128; end -= 64) {
    load(end - 64, next);
    for (int k = 0; k < 4; ++k)
      _mm_stream_si128(reinterpret_cast<__m128i*>(destination + end - 16 * (k + 1)), v[k]);
    for (int k = 0; k < 4; ++k) v[k] = next[k];
  }
  for (int k = 0; k < 4; ++k)
    _mm_stream_si128(reinterpret_cast<__m128i*>(destination + end - 16 * (k + 1)), v[k]);
  end -= 64;
  std::memcpy(destination, source, end);
}

void ReleaseHeader(BITMAPINFO*& info) {
  delete[] reinterpret_cast<BYTE*>(info);
  info = nullptr;
}

}  // namespace

DWORD DibStride(const BITMAPINFOHEADER& header) {
  const int32_t t = (header.biBitCount * header.biWidth + 7) / 8;
  return (static_cast<DWORD>(t) + 3) / 4 * 4;
}

BOOL HoldsWorkingCopy(const CMyDIB& dib) {
  if (dib.m_pBMI == nullptr || dib.m_pBits == nullptr || dib.m_pWorkBits == nullptr) return FALSE;
  const BITMAPINFOHEADER& header = dib.m_pBMI->bmiHeader;
  return header.biWidth >= 0 && header.biHeight >= 0 &&
         uint64_t{DibStride(header)} >= 3 * uint64_t(header.biWidth);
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
  const ULONGLONG start = pFile->GetPosition();
  if (pFile->Read(&bmBFH, sizeof bmBFH) != sizeof bmBFH) return FALSE;
  if (bmBFH.bfType != 0x4D42) return FALSE;
  if (pFile->Read(&bmBIH, sizeof bmBIH) != sizeof bmBIH) return FALSE;
  if (!IsReadable(bmBIH)) return FALSE;

  // The header block describes exactly what it holds: a 40-byte header and n colours.
  const int n = ColourCount(bmBIH.biBitCount);
  bmBIH.biSize = sizeof bmBIH;
  if (bmBIH.biClrUsed > static_cast<DWORD>(n)) bmBIH.biClrUsed = n;

  m_pBMI = reinterpret_cast<BITMAPINFO*>(new BYTE[sizeof bmBIH + 4 * n]);
  std::memcpy(m_pBMI, &bmBIH, sizeof bmBIH);
  if (n > 0 && pFile->Read(m_pBMI->bmiColors, 4 * n) != static_cast<UINT>(4 * n)) {
    ReleaseHeader(m_pBMI);
    return FALSE;
  }

  const DWORD pixelSize = DibStride(bmBIH) * static_cast<DWORD>(bmBIH.biHeight);
  m_pBits = new BYTE[pixelSize];
  m_pWorkBits = new BYTE[pixelSize];
  pFile->Seek(static_cast<LONGLONG>(start + bmBFH.bfOffBits), CFile::begin);
  if (pFile->Read(m_pBits, pixelSize) == pixelSize) return TRUE;

  ReleaseHeader(m_pBMI);
  delete[] m_pBits;
  m_pBits = nullptr;
  return FALSE;
}

// 32-bit Windows keeps the stack only 4-byte aligned; the vector code wants 16.
#if defined(__i386__)
__attribute__((force_align_arg_pointer))
#endif
BOOL CMyDIB::CopyRows(int nDirection) {
  if ((nDirection != 1 && nDirection != 2) || !HoldsWorkingCopy(*this)) return TRUE;
  const BYTE* source = nDirection == 1 ? m_pBits : m_pWorkBits;
  BYTE* destination = nDirection == 1 ? m_pWorkBits : m_pBits;
  const std::size_t row = 3 * static_cast<std::size_t>(m_pBMI->bmiHeader.biWidth);
  const LONG height = m_pBMI->bmiHeader.biHeight;
  if (row * static_cast<std::size_t>(height) < kStreamingCopy) {
    for (LONG y = height - 1, r = 0; y >= 0; --y, ++r)
      std::memcpy(destination + r * row, source + y * row, row);
    return TRUE;
  }
  for (LONG y = height - 1, r = 0; y >= 0; --y, ++r)
    StreamRowDown(destination + r * row, source + y * row, row);
  _mm_sfence();  // the streamed stores are in memory before anyone reads the rows
  return TRUE;
}

BOOL CMyDIB::Draw(CDC* pDC, CRect* pSrcRect, CRect* pDestRect) {
  if (m_pBMI == nullptr) return FALSE;
  return StretchDIBits(pDC->m_hDC, pDestRect->left, pDestRect->top, pDestRect->Width(),
                       pDestRect->Height(), pSrcRect->left, pSrcRect->top, pSrcRect->Width(),
                       pSrcRect->Height(), m_pBits, m_pBMI, DIB_RGB_COLORS, SRCCOPY) != 0;
}
