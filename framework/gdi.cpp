/*
 * Each wrapper acquires its device context in the constructor and releases it in its destructor,
 * which C++ does not run when the constructor raises.
 */
#include "gdi.h"

#include "exceptions.h"
#include "wnd.h"

CPaintDC::CPaintDC(CWnd* pWnd) : m_ps(), m_hWnd(pWnd->GetSafeHwnd()) {
  m_hDC = BeginPaint(m_hWnd, &m_ps);
  if (m_hDC == nullptr) AfxThrowResourceException();
}

CPaintDC::~CPaintDC() { EndPaint(m_hWnd, &m_ps); }

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd != nullptr ? pWnd->GetSafeHwnd() : nullptr) {
  m_hDC = GetDC(m_hWnd);
  if (m_hDC == nullptr) AfxThrowResourceException();
}

CClientDC::~CClientDC() { ReleaseDC(m_hWnd, m_hDC); }
