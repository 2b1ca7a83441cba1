// The help command of Quenvale's dialog, received by a stand-in help viewer: a window of the
// class that the system's help call looks for, in this process. Only one test of these may run
// at a time on a display, since the system looks for the viewer among all its windows.
#include <gtest/gtest.h>

#include "quenvaleapp.h"
#include "quenvaledlg.h"
#include "windowdriver.h"

#include <string>
#include <vector>

namespace {

using driver::Script;

// What the help call asked for.
struct HelpRequest {
  UINT command;
  DWORD data;
  std::string file;
};

// A window of class MS_WINHELP: the system's help call hands it each request (WM_COPYDATA),
// and its answer becomes the call's result.
class StandInHelpViewer {
 public:
  explicit StandInHelpViewer(BOOL answer) : answer_(answer) {
    current_ = this;
    WNDCLASSW cls = {};
    cls.lpfnWndProc = WindowProc;
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.lpszClassName = L"MS_WINHELP";
    RegisterClassW(&cls);
    hWnd_ = CreateWindowExW(0, L"MS_WINHELP", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                            cls.hInstance, nullptr);
  }
  ~StandInHelpViewer() {
    DestroyWindow(hWnd_);
    UnregisterClassW(L"MS_WINHELP", GetModuleHandleW(nullptr));
    current_ = nullptr;
  }

  const std::vector<HelpRequest>& requests() const { return requests_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA && current_ != nullptr) {
      // The request: size, command, data, reserved, then the offset of the file name.
      const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      const auto* bytes = static_cast<const BYTE*>(copy->lpData);
      HelpRequest request;
      request.command = *reinterpret_cast<const WORD*>(bytes + 2);
      request.data = *reinterpret_cast<const DWORD*>(bytes + 4);
      const WORD fileAt = *reinterpret_cast<const WORD*>(bytes + 12);
      if (fileAt != 0) request.file = reinterpret_cast<const char*>(bytes + fileAt);
      current_->requests_.push_back(request);
      return current_->answer_;
    }
    return DefWindowProcW(hWnd, message, wParam, lParam);
  }

  static inline StandInHelpViewer* current_ = nullptr;
  BOOL answer_;
  HWND hWnd_;
  std::vector<HelpRequest> requests_;
};

std::string HelpFileOfTheExecutable() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string file(path, n);
  return file.substr(0, file.find_last_of('.')) + ".HLP";
}

// Sets or clears the modifier keys as the thread's keyboard state sees them.
void HoldKeys(std::initializer_list<int> keys) {
  BYTE state[256];
  GetKeyboardState(state);
  for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU}) state[key] = 0;
  for (int key : keys) state[key] = 0x80;
  SetKeyboardState(state);
}

class QuenvaleHelp : public ::testing::Test {
 protected:
  void SetUp() override {
    static wchar_t noArguments[] = L"";
    AfxWinInit(GetModuleHandleW(nullptr), nullptr, noArguments, SW_SHOWNORMAL);
  }
  void TearDown() override {
    HoldKeys({});
    theApp.m_pMainWnd = nullptr;
  }

  static INT_PTR RunModal(CDialog& dlg, Script& script) {
    return driver::RunModal(dlg, script, &theApp);
  }
};

TEST_F(QuenvaleHelp, F1AloneAsksForTheDialogsHelpInTheApplicationsHelpFile) {
  struct Case {
    const char* keys;
    std::initializer_list<int> held;
    std::size_t requests;  // after this case
  };
  const Case cases[] = {
      {"Shift+F1", {VK_SHIFT}, 0},
      {"Ctrl+F1", {VK_CONTROL}, 0},
      {"Alt+F1", {VK_MENU}, 0},
      {"F1", {}, 1},
  };
  StandInHelpViewer viewer(TRUE);
  CQuenvaleDlg dlg;
  Script script;
  script.WaitFor([&] { return dlg.m_hWnd != nullptr && IsWindowVisible(dlg.m_hWnd); });
  for (const Case& c : cases) {
    script.Do([&c] {
      HoldKeys(c.held);
      driver::PressKey(VK_F1);
    });
    // Posted keys come before the timer's next tick.
    script.Do([&] {
      EXPECT_EQ(c.requests, viewer.requests().size()) << c.keys;
      HoldKeys({});
    });
  }
  script.Do([] { driver::PressKey(VK_ESCAPE); });
  EXPECT_EQ(IDCANCEL, RunModal(dlg, script));
  ASSERT_EQ(1u, viewer.requests().size());
  const HelpRequest& request = viewer.requests()[0];
  EXPECT_EQ(static_cast<UINT>(HELP_CONTEXT), request.command);
  EXPECT_EQ(HID_BASE_RESOURCE + IDD_QUENVALE_DIALOG, request.data)
      << "the help context is not the dialog template's";
  EXPECT_EQ(HelpFileOfTheExecutable(), request.file);
}

TEST_F(QuenvaleHelp, HelpThatCannotStartIsReportedInTheFrameworksMessage) {
  StandInHelpViewer viewer(FALSE);
  CQuenvaleDlg dlg;
  HWND box = nullptr;
  driver::MessageBoxSeen seen;
  Script script;
  script.WaitFor([&] { return dlg.m_hWnd != nullptr && IsWindowVisible(dlg.m_hWnd); })
      .Do([&] { PostMessageW(dlg.m_hWnd, WM_COMMAND, ID_HELP, 0); })
      .WaitFor([&] { return (box = driver::FindMessageBox()) != nullptr; })
      .Do([&] {
        seen = driver::ReadMessageBox(box);
        driver::DismissMessageBox(box);
      })
      .WaitFor([&] { return !IsWindow(box); })
      .Do([] { driver::PressKey(VK_ESCAPE); });
  EXPECT_EQ(IDCANCEL, RunModal(dlg, script));
  EXPECT_EQ(1u, viewer.requests().size()) << "ID_HELP did not reach the application's help";
  EXPECT_EQ(L"Help could not be started.", seen.text);
  EXPECT_EQ(std::wstring(theApp.m_pszAppName), seen.caption);
  EXPECT_EQ(LoadIconW(nullptr, IDI_EXCLAMATION), seen.icon);
}

}  // namespace
