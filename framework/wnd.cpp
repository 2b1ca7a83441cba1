/*
 * Ties system windows to CWnd objects through a map from handle to object. A hook attaches the
 * object while its window is being created and puts AfxWndProc in place of the window's procedure.
 * From then on AfxWndProc finds the object for each message and calls WindowProc, which tries the
 * message map and falls back on the earlier procedure. Exceptions are turned into a message result
 * on the way out, and WM_NCDESTROY undoes the attachment. The map and the variables beside it have
 * no lock: they rely on one user-interface thread.
 */
#include "wnd.h"

#include "app.h"

#include <exception>
#include <string>

namespace {

// The framework's windows live on the user-interface thread that created them.
std::unordered_map<HWND, CWnd*>& AttachedWindows() {
  static std::unordered_map<HWND, CWnd*> windows;
  return windows;
}

// The message that AfxWndProc is handling, for Default(); null outside of one.
const MSG* currentMessage = nullptr;

// The object waiting for the window that is being created, and the hook that catches it.
CWnd* windowToAttach = nullptr;
HHOOK creationHook = nullptr;

// Stands in for anything other than a framework exception that left a handler.
class CUnexpectedException : public CException {
 public:
  explicit CUnexpectedException(std::wstring text) : CException(FALSE), text_(std::move(text)) {}
  BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const override {
    return CopyErrorMessage(text_, lpszError, nMaxError, pnHelpContext);
  }

 private:
  std::wstring text_;
};

std::wstring Widen(const char* text) {
  const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  // The length -1 makes the count include the terminator: "abc" gives 4, and the resize below cuts
  // the string back to 3. A count of 1 is an empty text, 0 a failed conversion.
  if (n <= 1) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), n);
  wide.resize(static_cast<std::size_t>(n - 1));
  return wide;
}

// Reports e for msg through the application; nothing that happens here may leave it either.
LRESULT ReportException(CException* e, const MSG& msg) {
  try {
    if (CWinApp* app = AfxGetApp()) return app->ProcessWndProcException(e, &msg);
    // Taken before the box is shown: the box runs its own message loop, in which a window not yet
    // validated would be asked to paint again.
    const LRESULT result = HandlerExceptionResult(msg);
    e->ReportError(MB_ICONSTOP);
    return result;
  } catch (CException* inner) {
    inner->Delete();
  } catch (...) {
  }
  // Reached when reporting itself failed; the message still gets its proper result.
  return HandlerExceptionResult(msg);
}

}  // namespace

LRESULT HandlerExceptionResult(const MSG& msg) {
  // Painting that failed before BeginPaint would be asked for again and again.
  if (msg.message == WM_PAINT) ValidateRect(msg.hwnd, nullptr);
  return msg.message == WM_CREATE ? -1 : 0;  // the window is not created
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
  if (wnd == nullptr) return DefWindowProcW(hWnd, message, wParam, lParam);

  const MSG msg = {hWnd, message, wParam, lParam, 0, {0, 0}};
  // A handler can send messages and so enter this procedure again. Restoring the outer message
  // afterwards lets Default() in the outer handler still see its own.
  const MSG* outer = currentMessage;
  currentMessage = &msg;
  LRESULT result = 0;
  try {
    result = wnd->WindowProc(message, wParam, lParam);
  } catch (CException* e) {
    result = ReportException(e, msg);
    e->Delete();
  } catch (const std::exception& e) {
    // This object lives on the stack, so it gets no Delete, unlike a caught CException.
    CUnexpectedException unexpected(L"An unexpected error occurred: " + Widen(e.what()));
    result = ReportException(&unexpected, msg);
  } catch (...) {
    CUnexpectedException unexpected(L"An unexpected error occurred.");
    result = ReportException(&unexpected, msg);
  }
  currentMessage = outer;
  // The last message of a window. It is handled after the object has seen it, and wnd is not
  // touched afterwards, since a PostNcDestroy override may delete it.
  if (message == WM_NCDESTROY) wnd->DetachDestroyed();
  return result;
}

CWnd::AttachOnCreate::AttachOnCreate(CWnd* wnd) : hook_(nullptr) {
  windowToAttach = wnd;
  hook_ = SetWindowsHookExW(WH_CBT, HookProc, nullptr, GetCurrentThreadId());
  creationHook = hook_;
}

// Clears the waiting object even when no window was created, so that a later window is not
// attached to it.
CWnd::AttachOnCreate::~AttachOnCreate() {
  if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
  creationHook = nullptr;
  windowToAttach = nullptr;
}

LRESULT CALLBACK CWnd::AttachOnCreate::HookProc(int code, WPARAM wParam, LPARAM lParam) {
  // The first window created is the one being waited for; its children come later.
  if (code == HCBT_CREATEWND && windowToAttach != nullptr) {
    CWnd* wnd = windowToAttach;
    windowToAttach = nullptr;
    // Adding to the map can throw, and no exception may pass through the system's call of this
    // hook. The window is then created without being attached.
    try {
      wnd->Attach(reinterpret_cast<HWND>(wParam));
    } catch (CException* e) {
      e->Delete();
    } catch (...) {
    }
  }
  return CallNextHookEx(creationHook, code, wParam, lParam);
}

CWnd::CWnd() : m_hWnd(nullptr), m_nIDHelp(0), m_pfnSuper(nullptr) {}

CWnd::~CWnd() {
  // The wrappers made by GetDlgItem hold a handle but are not in the map, so deleting one leaves
  // its control alive.
  if (m_hWnd != nullptr && FromHandlePermanent(m_hWnd) == this) ::DestroyWindow(m_hWnd);
  // A main window object that ends without ever having had its window (a dialog that could
  // not be created) must not stay behind as the main window.
  if (CWinThread* thread = AfxGetThread()) thread->WindowGone(this);
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
  if (hWnd == nullptr) return nullptr;
  const auto& windows = AttachedWindows();
  const auto found = windows.find(hWnd);
  return found == windows.end() ? nullptr : found->second;
}

void CWnd::Attach(HWND hWnd) {
  // The map entry comes before the change of procedure, so AfxWndProc finds the object from its
  // first call on. If the insertion throws, window and object are unchanged.
  AttachedWindows()[hWnd] = this;
  m_hWnd = hWnd;
  m_pfnSuper = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc)));
}

void CWnd::DetachDestroyed() {
  if (m_pfnSuper != nullptr)
    SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  // The system may give the same handle value to a new window, so a stale entry would lead to the
  // wrong object.
  AttachedWindows().erase(m_hWnd);
  m_hWnd = nullptr;
  m_pfnSuper = nullptr;
  m_children.clear();
  if (CWinThread* thread = AfxGetThread()) thread->WindowGone(this);
  // Must stay last: an override may delete the object.
  PostNcDestroy();
}

CWnd* CWnd::GetDlgItem(int nID) const {
  HWND child = ::GetDlgItem(m_hWnd, nID);
  if (child == nullptr) return nullptr;
  if (CWnd* attached = FromHandlePermanent(child)) return attached;
  // The first request inserts an empty entry that is filled below; later requests for the same
  // control return the same object.
  std::unique_ptr<CWnd>& wrapper = m_children[child];
  if (wrapper == nullptr) {
    wrapper = std::make_unique<CWnd>();
    // Only the handle is set. The control keeps its own procedure, and its messages do not pass
    // through this object.
    wrapper->m_hWnd = child;
  }
  return wrapper.get();
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
  return reinterpret_cast<HICON>(SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL,
                                             reinterpret_cast<LPARAM>(hIcon)));
}

HICON CWnd::GetIcon(BOOL bBigIcon) const {
  return reinterpret_cast<HICON>(
      ::SendMessageW(m_hWnd, WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL, 0));
}

BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }

void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::DestroyWindow() {
  if (m_hWnd == nullptr) return FALSE;
  return ::DestroyWindow(m_hWnd);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

void CWnd::DoDataExchange(CDataExchange*) {}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_COMMAND) {
    // FALSE sends an unhandled command on to DefWindowProc, as for other messages.
    if (!OnCommand(wParam, lParam)) return FALSE;
    *pResult = 0;
    return TRUE;
  }
  return DispatchToHandler(this, GetMessageMap(), message, 0, 0, wParam, lParam, pResult);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  return OnCmdMsg(LOWORD(wParam), static_cast<int>(CommandCode(wParam, lParam)));
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The earlier procedure may be a special handle instead of a plain address, so it is called
  // through CallWindowProcW.
  if (m_pfnSuper != nullptr) return CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
  if (currentMessage == nullptr) return 0;
  // Passes the message as it arrived, whatever the handler did to its own arguments, and goes past
  // the message map, so the handler is not entered again.
  return DefWindowProc(currentMessage->message, currentMessage->wParam, currentMessage->lParam);
}

void CWnd::PostNcDestroy() {}

void CWnd::OnPaint() { Default(); }
