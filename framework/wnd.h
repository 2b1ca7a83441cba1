// CWnd: a window of the system seen through the framework.
//
// A window created by the framework is attached to its CWnd from its first message on: the
// framework's window procedure (AfxWndProc) runs the object's message map and passes what the
// map does not handle to the window's own procedure. An exception that leaves a handler ends
// there: it goes to the application's ProcessWndProcException and never into the system.
#pragma once

#include "cmdtarget.h"

#include <memory>
#include <unordered_map>

class CDataExchange;

class CWnd : public CCmdTarget {
 public:
  CWnd();
  // Destroys the window if this object is still attached to it; a main window object that
  // ends is no longer the main window.
  ~CWnd() override;

  // The window's handle; null for no window.
  HWND GetSafeHwnd() const { return m_hWnd; }
  // The framework object attached to hWnd, or null when the window has none.
  static CWnd* FromHandlePermanent(HWND hWnd);

  // The child control with id nID, or null. The object stays valid while this window exists.
  CWnd* GetDlgItem(int nID) const;
  // Sets the window's large (bBigIcon TRUE) or small icon; returns the previous one.
  HICON SetIcon(HICON hIcon, BOOL bBigIcon);
  // The window's large or small icon, as WM_GETICON gives it.
  HICON GetIcon(BOOL bBigIcon) const;
  // Nonzero while the window is minimized.
  BOOL IsIconic() const;
  // The client area: left and top 0, right and bottom its size.
  void GetClientRect(LPRECT lpRect) const;
  // Sends the window a message and returns its result once it has been processed.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Destroys the window; FALSE when there is none or the system refuses.
  virtual BOOL DestroyWindow();

  // Gives the window a look at a message before it is dispatched; TRUE when it has handled it.
  virtual BOOL PreTranslateMessage(MSG* pMsg);

  HWND m_hWnd;
  UINT m_nIDHelp;  // help resource of the window (for a dialog its template), 0 for none

 protected:
  // Moves data between the window's controls and the object; the base moves nothing.
  virtual void DoDataExchange(CDataExchange* pDX);
  // Handles one message: the message map first, else the window's own procedure.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Runs the message map's handler for the message; FALSE when there is none.
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // Routes a WM_COMMAND to OnCmdMsg; FALSE when nobody handled it.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  // The window's own processing: the procedure the window had before the framework's.
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The window's own processing of the message being handled.
  LRESULT Default();
  // Called after the window is gone and the object detached from it.
  virtual void PostNcDestroy();

  // The window's default painting.
  afx_msg void OnPaint();

  // While it exists, the next window that this thread creates is attached to wnd from its
  // first message on.
  class AttachOnCreate {
   public:
    explicit AttachOnCreate(CWnd* wnd);
    ~AttachOnCreate();
    AttachOnCreate(const AttachOnCreate&) = delete;
    AttachOnCreate& operator=(const AttachOnCreate&) = delete;

   private:
    static LRESULT CALLBACK HookProc(int code, WPARAM wParam, LPARAM lParam);
    HHOOK hook_;
  };

 private:
  friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
  friend class AttachOnCreate;
  void Attach(HWND hWnd);
  void DetachDestroyed();

  WNDPROC m_pfnSuper;
  // Objects for child controls handed out by GetDlgItem, released with the window.
  mutable std::unordered_map<HWND, std::unique_ptr<CWnd>> m_children;
};

// The framework's window procedure, for windows attached to a CWnd.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// The result of msg when an exception left its handler: -1 for WM_CREATE, else 0. A WM_PAINT's
// window is validated, so that the system does not ask for the painting again.
LRESULT HandlerExceptionResult(const MSG& msg);
