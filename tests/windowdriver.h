// Driving a dialog from inside its own modal loop: a script of steps runs off a thread timer,
// which every loop of the thread dispatches (the framework's modal loop, the system's message
// boxes). Steps post clicks and keys and look at windows; they never block.
#pragma once

#include <afxwin.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace driver {

// A step returns true when it is done, false to be tried again at the next tick.
using Step = std::function<bool()>;

class Script {
 public:
  // Steps run every intervalMs; a script that has not finished after timeoutMs fails the test
  // and closes the thread's dialogs so that the test ends.
  explicit Script(UINT intervalMs = 15, ULONGLONG timeoutMs = 20000)
      : intervalMs_(intervalMs), timeoutMs_(timeoutMs) {}
  ~Script() { Stop(); }
  Script(const Script&) = delete;
  Script& operator=(const Script&) = delete;

  // Adds a step that runs once.
  Script& Do(std::function<void()> action) {
    steps_.push_back([action] { action(); return true; });
    return *this;
  }
  // Adds a step that waits until condition holds.
  Script& WaitFor(std::function<bool()> condition) {
    steps_.push_back(std::move(condition));
    return *this;
  }

  // Starts ticking; call it right before entering the modal loop.
  void Start() {
    current_ = this;
    next_ = 0;
    deadline_ = GetTickCount64() + timeoutMs_;
    timer_ = SetTimer(nullptr, 0, intervalMs_, Tick);
  }
  // TRUE when every step has run.
  bool Finished() const { return next_ >= steps_.size(); }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    Script* script = current_;
    if (script == nullptr) return;
    if (script->busy_) {  // a step waits in a nested loop that it should never have started
      if (GetTickCount64() > script->deadline_) CloseThreadDialogs();
      return;
    }
    script->busy_ = true;
    script->RunDue();
    script->busy_ = false;
  }

  void RunDue() {
    // Past the deadline, with steps left or with the dialogs still open after the last one.
    if (GetTickCount64() > deadline_) {
      if (Finished())
        ADD_FAILURE() << "the dialog was still open " << timeoutMs_ << " ms after its script began";
      else
        ADD_FAILURE() << "window script timed out at step " << next_ + 1 << " of " << steps_.size();
      next_ = steps_.size();
      Stop();
      CloseThreadDialogs();
      return;
    }
    if (!Finished() && steps_[next_]()) ++next_;
  }

  void Stop() {
    if (timer_ != 0) KillTimer(nullptr, timer_);
    timer_ = 0;
    if (current_ == this) current_ = nullptr;
  }

  static BOOL CALLBACK CloseDialog(HWND hWnd, LPARAM) {
    PostMessageW(hWnd, WM_COMMAND, IDCANCEL, 0);
    PostMessageW(hWnd, WM_COMMAND, IDOK, 0);
    return TRUE;
  }
  static void CloseThreadDialogs() { EnumThreadWindows(GetCurrentThreadId(), CloseDialog, 0); }

  static inline Script* current_ = nullptr;
  UINT intervalMs_;
  ULONGLONG timeoutMs_;
  ULONGLONG deadline_ = 0;
  UINT_PTR timer_ = 0;
  bool busy_ = false;
  std::size_t next_ = 0;
  std::vector<Step> steps_;
};

// Runs dlg modally while script drives it, as app's main window when app is given; the script
// must have run to its end by the time the dialog ends.
inline INT_PTR RunModal(CDialog& dlg, Script& script, CWinApp* app) {
  if (app != nullptr) app->m_pMainWnd = &dlg;
  script.Start();
  const INT_PTR result = dlg.DoModal();
  EXPECT_TRUE(script.Finished()) << "the dialog ended before its script did";
  return result;
}

// True once dlg's window exists and shows.
inline std::function<bool()> Shown(const CWnd& dlg) {
  return [&dlg] { return dlg.m_hWnd != nullptr && IsWindowVisible(dlg.m_hWnd); };
}

// The full path of this program's file.
inline std::wstring ExecutablePath() {
  wchar_t path[MAX_PATH];
  return std::wstring(path, GetModuleFileNameW(nullptr, path, MAX_PATH));
}

// The file name of this program without its directory and extension.
inline std::wstring ExecutableStem() {
  std::wstring name = ExecutablePath();
  name.erase(0, name.find_last_of(L'\\') + 1);
  return name.substr(0, name.find_last_of(L'.'));
}

inline std::wstring WindowText(HWND hWnd) {
  wchar_t text[512] = L"";
  GetWindowTextW(hWnd, text, 512);
  return text;
}

inline std::wstring ClassName(HWND hWnd) {
  wchar_t name[256] = L"";
  GetClassNameW(hWnd, name, 256);
  return name;
}

struct BoxSearch {
  HWND found;
};

inline BOOL CALLBACK FindBox(HWND hWnd, LPARAM lParam) {
  auto* search = reinterpret_cast<BoxSearch*>(lParam);
  // A message box is a #32770 window with the message text as control 0xFFFF.
  if (IsWindowVisible(hWnd) && ClassName(hWnd) == L"#32770" && GetDlgItem(hWnd, 0xFFFF) != nullptr) {
    search->found = hWnd;
    return FALSE;
  }
  return TRUE;
}

// A visible message box of this thread, or null.
inline HWND FindMessageBox() {
  BoxSearch search = {nullptr};
  EnumThreadWindows(GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// What a message box shows.
struct MessageBoxSeen {
  std::wstring caption;
  std::wstring text;
  HICON icon = nullptr;  // the icon control's picture
  HWND owner = nullptr;
  bool topmost = false;  // system-modal boxes stay on top
};

inline MessageBoxSeen ReadMessageBox(HWND box) {
  MessageBoxSeen seen;
  seen.caption = WindowText(box);
  seen.text = WindowText(GetDlgItem(box, 0xFFFF));
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (ClassName(child) == L"Static" && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
      seen.icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
  }
  seen.owner = GetWindow(box, GW_OWNER);
  seen.topmost = (GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  return seen;
}

// Presses the message box's OK button.
inline void DismissMessageBox(HWND box) { PostMessageW(box, WM_COMMAND, IDOK, 0); }

// A click on the button with id in dialog.
inline void Click(HWND dialog, int id) { PostMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// A key pressed and released on the window that has the focus (the active window when none
// has it).
inline void PressKey(UINT vk, UINT down = WM_KEYDOWN, UINT up = WM_KEYUP) {
  HWND target = GetFocus();
  if (target == nullptr) target = GetActiveWindow();
  PostMessageW(target, down, vk, 1);
  PostMessageW(target, up, vk, 0xC0000001);
}

// Pixels of a window's client area or of a canvas: 32 bits each (B, G, R, unused), top row
// first.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> bgrx;
};

// A memory device context that draws into a 32-bit top-down DIB section of its own.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_),
                               nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  // Copies pixels of the canvas's size into it.
  void Put(const Pixels& pixels) {
    GdiFlush();
    if (bits_ != nullptr && pixels.width == width_ && pixels.height == height_)
      std::copy(pixels.bgrx.begin(), pixels.bgrx.end(), bits_);
  }
  // What the canvas holds once GDI has finished drawing into it.
  Pixels Read() const {
    GdiFlush();
    Pixels pixels{width_, height_, {}};
    if (bits_ != nullptr) pixels.bgrx.assign(bits_, bits_ + std::size_t(width_) * height_);
    return pixels;
  }

 private:
  int width_;
  int height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  uint32_t* bits_ = nullptr;
};

// What the client area of hWnd shows, copied from its device context. The window must be
// visible and not covered.
inline Pixels ReadClient(HWND hWnd) {
  RECT client = {};
  GetClientRect(hWnd, &client);
  Canvas canvas(client.right, client.bottom);
  HDC dc = GetDC(hWnd);
  BitBlt(canvas.dc(), 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
  ReleaseDC(hWnd, dc);
  return canvas.Read();
}

// Passes when both hold the same colours (the unused byte aside); else tells how many pixels
// differ and shows the first of them.
inline ::testing::AssertionResult SamePixels(const Pixels& expected, const Pixels& actual) {
  if (expected.width != actual.width || expected.height != actual.height)
    return ::testing::AssertionFailure() << "size " << actual.width << " x " << actual.height
                                         << ", expected " << expected.width << " x "
                                         << expected.height;
  std::size_t differing = 0, first = 0;
  for (std::size_t i = 0; i < expected.bgrx.size(); ++i) {
    if (((expected.bgrx[i] ^ actual.bgrx[i]) & 0xFFFFFF) == 0) continue;
    if (differing++ == 0) first = i;
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  char at[96];
  std::snprintf(at, sizeof at, "first at x %d, y %d: 0x%06X, expected 0x%06X",
                static_cast<int>(first % expected.width), static_cast<int>(first / expected.width),
                actual.bgrx[first] & 0xFFFFFF, expected.bgrx[first] & 0xFFFFFF);
  return ::testing::AssertionFailure() << differing << " of " << expected.bgrx.size()
                                       << " pixels differ; " << at;
}

// Counts the dialog-class windows (message boxes among them) that this thread creates while
// the counter exists, whether or not they are ever shown.
class DialogCounter {
 public:
  DialogCounter() {
    current_ = this;
    hook_ = SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId());
  }
  ~DialogCounter() {
    UnhookWindowsHookEx(hook_);
    current_ = nullptr;
  }
  DialogCounter(const DialogCounter&) = delete;
  DialogCounter& operator=(const DialogCounter&) = delete;

  int count() const { return count_; }
  void Reset() { count_ = 0; }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && current_ != nullptr) {
      // The class comes as the dialog atom or as its name.
      LPCWSTR cls = reinterpret_cast<const CBT_CREATEWNDW*>(lParam)->lpcs->lpszClass;
      const bool dialog = IS_INTRESOURCE(cls) ? LOWORD(reinterpret_cast<ULONG_PTR>(cls)) == 0x8002
                                              : std::wcscmp(cls, L"#32770") == 0;
      if (dialog) ++current_->count_;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  static inline DialogCounter* current_ = nullptr;
  HHOOK hook_;
  int count_ = 0;
};

// The ids of the buttons that a window shows, in their order.
inline std::vector<int> ShownButtonIds(HWND hWnd) {
  std::vector<int> ids;
  for (HWND child = GetWindow(hWnd, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (ClassName(child) == L"Button" && IsWindowVisible(child)) ids.push_back(GetDlgCtrlID(child));
  }
  return ids;
}

}  // namespace driver
