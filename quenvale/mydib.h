// CMyDIB: a BMP picture in memory, with a top-down working copy of its pixels.
#pragma once

#include <afxwin.h>

#include <cstdint>

class CMyDIB : public CObject {
 public:
  CMyDIB();
  ~CMyDIB() override;

  // Reads a BMP picture from pFile's current position. TRUE when the headers, the colour
  // table and the whole pixel data were read; FALSE for anything else, including pictures
  // this reader does not take. May raise CFileException or CMemoryException.
  BOOL Read(CFile* pFile);
  // Direction 1 copies the file-order pixels into the top-down working copy, direction 2
  // copies the working copy back; any other direction copies nothing. Always TRUE.
  BOOL CopyRows(int nDirection);
  // Draws the file-order pixels of *pSrcRect into *pDestRect of pDC; FALSE when the object
  // holds no picture or the system draws nothing.
  BOOL Draw(CDC* pDC, CRect* pSrcRect, CRect* pDestRect);

  BITMAPINFO* m_pBMI;     // information header, then its colour table
  BYTE* m_pBits;          // pixels in file order
  BYTE* m_pWorkBits;      // working copy: top row first, rows of 3 x width bytes
};

// The file-order row length in bytes of a picture with this header: bits per pixel x width
// brought up to whole bytes, and those up to a multiple of 4. Computed in 64 bits, so it holds
// for every header; 0 for a negative width.
uint64_t DibStride(const BITMAPINFOHEADER& header);

// The size of each of the two pixel blocks for this header, stride x height; 0 for a negative
// height.
uint64_t DibPixelSize(const BITMAPINFOHEADER& header);

// TRUE when dib's header describes a picture that a read can hold (no negative size, a row and
// a pixel size within 32 bits), with pixels (width and height above 0) and rows of at least
// 3 x width bytes, and dib holds all three blocks. The blocks are taken to have the pixel size
// that the header gives, as Read allocates them: whoever fills the blocks otherwise must
// allocate that size.
BOOL HoldsWorkingCopy(const CMyDIB& dib);
