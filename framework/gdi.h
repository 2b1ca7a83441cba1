// Rectangles and device contexts.
#pragma once

#include "object.h"

// A rectangle of the system's kind whose width and height are the plain differences of its
// edges, negative when they are reversed.
class CRect : public RECT {
 public:
  CRect() : RECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// A device context of the system, reached through its handle m_hDC.
class CDC : public CObject {
 public:
  CDC() : m_hDC(nullptr) {}

  // The handle; null for an object that holds none.
  HDC GetSafeHdc() const { return m_hDC; }
#ifdef _WIN32
  // Draws hIcon at the system's icon size with its top-left corner at (x, y).
  BOOL DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }
#endif

  HDC m_hDC;
};

#ifdef _WIN32
class CWnd;

// The device context for painting pWnd in answer to WM_PAINT: BeginPaint on construction,
// EndPaint on destruction. Raises CResourceException when the system gives none.
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* pWnd);
  ~CPaintDC() override;
  CPaintDC(const CPaintDC&) = delete;
  CPaintDC& operator=(const CPaintDC&) = delete;

  PAINTSTRUCT m_ps;

 protected:
  HWND m_hWnd;
};

// The device context of pWnd's client area (null: the screen), given back when the object
// ends. Raises CResourceException when the system gives none.
class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* pWnd);
  ~CClientDC() override;
  CClientDC(const CClientDC&) = delete;
  CClientDC& operator=(const CClientDC&) = delete;

 protected:
  HWND m_hWnd;
};
#endif
