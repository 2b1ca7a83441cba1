// CMyDIB: a BMP picture in memory, with a top-down working copy of its pixels.
#pragma once

#include <afxwin.h>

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

// The file-order row length in bytes of a picture with this header.
DWORD DibStride(const BITMAPINFOHEADER& header);

// TRUE when dib holds all its blocks and they are large enough for a working copy of
// 3 x width x height bytes: the picture has at least 24 bits per pixel.
BOOL HoldsWorkingCopy(const CMyDIB& dib);
