// Driving a dialog from inside its own modal loop: a script of steps runs off a thread timer,
// which every loop of the thread dispatches (the framework's modal loop, the system's message
// boxes). Steps post clicks and keys and look at windows; they never block.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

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

}  // namespace driver
