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

  HDC m_hDC;
};
