// The framework's application, message maps, dialogs, device contexts and message boxes, with
// an application object and dialogs of the tests' own; and the platform's dialog manager
// behaviour that the framework relies on.
#include <gtest/gtest.h>

#include <afxwin.h>

#include "windowdriver.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using driver::ExecutablePath;
using driver::Script;
using driver::Shown;

// Used by the framework's dialogs and by the platform's alike. The tests need its title to be
// "Test dialog", and OK to be its default button and first tab stop.
constexpr UINT kTemplate = 200;
constexpr UINT kShared = 40100;    // in the derived and the base dialog's maps
constexpr UINT kBaseOnly = 40101;  // in the base dialog's map
constexpr UINT kAppOnly = 40102;   // in the application's map
constexpr UINT kNobody = 40103;
constexpr UINT kRaise = 40104;
constexpr UINT kShowBox = 40105;

// Shared by the handlers of the application and the dialogs. SetUp empties it, and tests empty it
// again before each command whose handlers they compare.
std::vector<std::string> handled;  // which handlers ran, in order

// Each override notes its call and then goes on to the framework or to the test's function, so a
// test can check the order of the calls and choose their results.
class CTestApp : public CWinApp {
 public:
  std::function<BOOL()> initInstance;
  int exitCode = -1;  // -1: the framework's own
  std::vector<std::string> calls;

  BOOL InitApplication() override {
    calls.push_back("InitApplication");
    return CWinApp::InitApplication();
  }
  BOOL InitInstance() override {
    calls.push_back("InitInstance");
    // With no function set the answer is FALSE, which makes AfxWinMain skip its message loop.
    return initInstance ? initInstance() : FALSE;
  }
  int ExitInstance() override {
    calls.push_back("ExitInstance");
    const int code = CWinApp::ExitInstance();
    // The framework's ExitInstance runs in either case; only its result is replaced. With exitCode
    // 7 the result is 7, with -1 it is the framework's, such as the 5 of a WM_QUIT posted with 5.
    return exitCode == -1 ? code : exitCode;
  }

 protected:
  afx_msg void OnAppOnly() { handled.push_back("app"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
  ON_COMMAND(kAppOnly, &CTestApp::OnAppOnly)
END_MESSAGE_MAP()

CTestApp theTestApp;

class BaseDlg : public CDialog {
 public:
  BaseDlg() : CDialog(kTemplate) {}

 protected:
  afx_msg void OnShared() { handled.push_back("base shared"); }
  afx_msg void OnBaseOnly() { handled.push_back("base only"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BaseDlg, CDialog)
  ON_COMMAND(kShared, &BaseDlg::OnShared)
  ON_COMMAND(kBaseOnly, &BaseDlg::OnBaseOnly)
END_MESSAGE_MAP()

class DerivedDlg : public BaseDlg {
 public:
  // Must be set before kRaise is sent: calling an empty std::function throws
  // std::bad_function_call, which would be reported in place of the test's exception.
  std::function<void()> raise;
  UINT boxType = MB_OK;

 protected:
  // Hides the base's OnShared and does not override it, as neither is virtual. Which one runs is
  // decided by the order in which the message maps are searched.
  afx_msg void OnShared() { handled.push_back("derived shared"); }
  // Does not call CDialog's OnOK, so the dialog stays open after an OK command.
  afx_msg void OnBnClickedOk() { handled.push_back("derived ok"); }
  afx_msg void OnRaise() { raise(); }
  afx_msg void OnShowBox() { AfxMessageBox(L"Box text", boxType); }
  DECLARE_MESSAGE_MAP()
};

// The second name links the maps. With CDialog there, the search would pass over BaseDlg's entries
// and kBaseOnly would find no handler.
BEGIN_MESSAGE_MAP(DerivedDlg, BaseDlg)
  ON_COMMAND(kShared, &DerivedDlg::OnShared)
  ON_BN_CLICKED(IDOK, &DerivedDlg::OnBnClickedOk)
  ON_COMMAND(kRaise, &DerivedDlg::OnRaise)
  ON_COMMAND(kShowBox, &DerivedDlg::OnShowBox)
END_MESSAGE_MAP()

// An exception of the tests' own, which counts its deletions.
class CTestException : public CException {
 public:
  // Static, because the count is read after the exception object itself is gone.
  static inline int deleted = 0;
  ~CTestException() override { ++deleted; }
  BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT) const override {
    // lstrcpynW cuts the text to nMaxError characters, the closing null included.
    lstrcpynW(lpszError, L"Test exception text", static_cast<int>(nMaxError));
    return TRUE;
  }
};

// A dialog whose window cannot be made: its WM_CREATE handler raises.
class FailingCreateDlg : public CDialog {
 public:
  FailingCreateDlg() : CDialog(kTemplate) {}

 protected:
  // Thrown as a pointer to a new object, as the framework's exceptions are; whoever catches it
  // must delete it.
  afx_msg LRESULT OnCreate(WPARAM, LPARAM) { throw new CTestException; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(FailingCreateDlg, CDialog)
  ON_MESSAGE(WM_CREATE, &FailingCreateDlg::OnCreate)
END_MESSAGE_MAP()

// A window of the framework's own, attached from its first message on as its dialogs are.
class TestWindow : public CWnd {
 public:
  BOOL Create() {
    // Must stay alive during CreateWindowExW, which sends the window's first messages before it
    // returns. As a local it lasts until the function ends.
    AttachOnCreate attach(this);
    return CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                           nullptr) != nullptr;
  }
};

// Ends a message loop that nothing else ends, with a code of its own.
void CALLBACK QuitWithNine(HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(9); }

class FrameworkWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    // Static, so that a pointer to it kept beyond SetUp stays valid.
    static wchar_t noArguments[] = L"";
    AfxWinInit(GetModuleHandleW(nullptr), nullptr, noArguments, SW_SHOWNORMAL);
    handled.clear();
  }
  // The application is global and would otherwise carry a pointer to a test's local window into
  // the next test.
  void TearDown() override { theTestApp.m_pMainWnd = nullptr; }

  static INT_PTR RunModal(CDialog& dlg, Script& script, bool asMainWindow = true) {
    return driver::RunModal(dlg, script, asMainWindow ? &theTestApp : nullptr);
  }
};

TEST_F(FrameworkWindows, CommandsFindTheClassesOwnEntryThenTheBasesThenTheApplications) {
  struct Case {
    const char* what;
    WPARAM wParam;
    bool fromControl;  // lParam: the OK button, else 0 (menu or accelerator)
    std::vector<std::string> handlers;
  };
  // The low word of wParam is the command and the high word the notification code: kShared is
  // 0x9CA4, so with code 1 it becomes 0x19CA4. Code 1 without a control is an accelerator; a
  // control's code must match the entry's, so BN_DOUBLECLICKED reaches no handler.
  const Case cases[] = {
      {"own entry before the base's", kShared, false, {"derived shared"}},
      {"accelerator (code 1) counts as a command", MAKEWPARAM(kShared, 1), false, {"derived shared"}},
      {"the base's entry", kBaseOnly, false, {"base only"}},
      {"IDOK: own entry, never CDialog's OnOK", MAKEWPARAM(IDOK, BN_CLICKED), true, {"derived ok"}},
      {"unhandled by the dialog: the application's", kAppOnly, false, {"app"}},
      {"nobody's", kNobody, false, {}},
      {"another notification of a control", MAKEWPARAM(kShared, BN_DOUBLECLICKED), true, {}},
  };
  DerivedDlg dlg;
  Script script;
  script.WaitFor(Shown(dlg)).Do([&] {
    for (const Case& c : cases) {
      handled.clear();
      const LPARAM lParam = c.fromControl ? reinterpret_cast<LPARAM>(GetDlgItem(dlg.m_hWnd, IDOK)) : 0;
      // Sent and not posted, so the handler has run by the time the next line compares.
      dlg.SendMessage(WM_COMMAND, c.wParam, lParam);
      EXPECT_EQ(c.handlers, handled) << c.what;
    }
    // Guards the OK case above all: had CDialog's OnOK run, the window would be gone and later
    // cases would have had nobody to answer them.
    EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd)) << "a command ended the dialog";
    driver::Click(dlg.m_hWnd, IDCANCEL);  // no entry of its own: CDialog's OnCancel
  });
  EXPECT_EQ(IDCANCEL, RunModal(dlg, script));
}

TEST_F(FrameworkWindows, ExceptionsLeavingHandlersAreReportedAndDeleted) {
  struct Case {
    const char* what;
    std::function<void()> raise;
    std::wstring text;
  };
  const Case cases[] = {
      {"framework exception", [] { throw new CTestException; }, L"Test exception text"},
      {"standard exception", [] { throw std::runtime_error("boom"); },
       L"An unexpected error occurred: boom"},
      {"anything else", [] { throw 7; }, L"An unexpected error occurred."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTestException::deleted = 0;
    DerivedDlg dlg;
    dlg.raise = c.raise;
    HWND box = nullptr;
    driver::MessageBoxSeen seen;
    Script script;
    // The command is posted because its handler stays inside the report's message box until that
    // is closed. A send would wait for it, and the script could not go on to dismiss the box.
    script.WaitFor(Shown(dlg))
        .Do([&] { PostMessageW(dlg.m_hWnd, WM_COMMAND, kRaise, 0); })
        .WaitFor([&] { return (box = driver::FindMessageBox()) != nullptr; })
        .Do([&] {
          seen = driver::ReadMessageBox(box);
          driver::DismissMessageBox(box);
        })
        .WaitFor([&] { return !IsWindow(box); })
        .Do([&] {
          // With the box gone, an ordinary command must still find its handler: a reported
          // exception does not end the dialog or its loop.
          handled.clear();
          dlg.SendMessage(WM_COMMAND, kShared, 0);
          EXPECT_EQ(std::vector<std::string>{"derived shared"}, handled) << "the dialog stopped";
          driver::Click(dlg.m_hWnd, IDCANCEL);
        });
    EXPECT_EQ(IDCANCEL, RunModal(dlg, script));
    EXPECT_EQ(c.text, seen.text);
    EXPECT_EQ(L"Framework Test", seen.caption);
    // The system's own icons are shared, so loading one again gives the same handle and handles
    // can be compared.
    EXPECT_EQ(LoadIconW(nullptr, IDI_HAND), seen.icon);
    if (std::string(c.what) == "framework exception") {
      // Exactly one deletion: 0 would be a leak, 2 a double delete. The other two cases throw no
      // CTestException and so count nothing.
      EXPECT_EQ(1, CTestException::deleted) << "the exception was not deleted";
    }
  }
}

TEST_F(FrameworkWindows, MessageBoxesTakeTheIconTheApplicationsNameAndTheMainWindow) {
  struct Case {
    UINT type;
    LPCWSTR icon;
    bool mainWindow;
  };
  const Case cases[] = {
      {MB_OK, IDI_EXCLAMATION, true},            // no icon named: the exclamation icon
      {MB_OK | MB_ICONSTOP, IDI_HAND, true},
      {MB_OKCANCEL | MB_ICONINFORMATION, IDI_ASTERISK, true},
      {MB_OK, IDI_EXCLAMATION, false},           // no main window: no owner
  };
  for (const Case& c : cases) {
    // The type is printed in hexadecimal, so MB_OKCANCEL with MB_ICONINFORMATION shows as 0x41.
    SCOPED_TRACE(testing::Message() << "type 0x" << std::hex << c.type << " main window "
                                    << c.mainWindow);
    DerivedDlg dlg;
    dlg.boxType = c.type;
    HWND box = nullptr, dialogWindow = nullptr;
    driver::MessageBoxSeen seen;
    Script script;
    script.WaitFor(Shown(dlg))
        .Do([&] { PostMessageW(dlg.m_hWnd, WM_COMMAND, kShowBox, 0); })
        .WaitFor([&] { return (box = driver::FindMessageBox()) != nullptr; })
        .Do([&] {
          seen = driver::ReadMessageBox(box);
          // Noted while the dialog is up, since m_hWnd is null again once its window has gone and
          // the owner is compared after that.
          dialogWindow = dlg.m_hWnd;
          driver::DismissMessageBox(box);
        })
        .WaitFor([&] { return !IsWindow(box); })
        .Do([&] { driver::Click(dlg.m_hWnd, IDCANCEL); });
    EXPECT_EQ(IDCANCEL, RunModal(dlg, script, c.mainWindow));
    EXPECT_EQ(L"Box text", seen.text);
    EXPECT_EQ(L"Framework Test", seen.caption);
    EXPECT_EQ(LoadIconW(nullptr, c.icon), seen.icon);
    EXPECT_EQ(c.mainWindow ? dialogWindow : nullptr, seen.owner);
  }
}

TEST_F(FrameworkWindows, TheMainWindowIsClearedWhenItsWindowGoesAndOnlyThen) {
  DerivedDlg dlg;
  CWnd* during = nullptr;
  Script script;
  script.WaitFor(Shown(dlg)).Do([&] {
    // Read while the dialog is running, because closing it clears the pointer.
    during = theTestApp.m_pMainWnd;
    driver::Click(dlg.m_hWnd, IDCANCEL);
  });
  EXPECT_EQ(IDCANCEL, RunModal(dlg, script));
  EXPECT_EQ(&dlg, during);
  EXPECT_EQ(nullptr, theTestApp.m_pMainWnd);

  // Another dialog's window going leaves the main window alone.
  CWnd mainWindow;
  // Only the address matters here; this CWnd has no window. The pointer must survive the closing
  // of a dialog that is not the main window.
  theTestApp.m_pMainWnd = &mainWindow;
  DerivedDlg other;
  Script otherScript;
  otherScript.WaitFor(Shown(other)).Do([&] { driver::Click(other.m_hWnd, IDCANCEL); });
  EXPECT_EQ(IDCANCEL, RunModal(other, otherScript, false));
  EXPECT_EQ(&mainWindow, theTestApp.m_pMainWnd);
}

TEST_F(FrameworkWindows, AnExceptionFromWmCreateIsReportedAndNoWindowIsMade) {
  FailingCreateDlg dlg;
  HWND box = nullptr;
  driver::MessageBoxSeen seen;
  Script script;
  // Waits for the box straight away and not for the dialog, which never gets as far as being
  // shown.
  script.WaitFor([&] { return (box = driver::FindMessageBox()) != nullptr; }).Do([&] {
    seen = driver::ReadMessageBox(box);
    driver::DismissMessageBox(box);
  });
  EXPECT_EQ(-1, RunModal(dlg, script, false));
  EXPECT_EQ(L"Test exception text", seen.text);
  // The object was attached when WM_CREATE reached its handler, so the failed creation must also
  // have detached it.
  EXPECT_EQ(nullptr, dlg.m_hWnd);
}

TEST_F(FrameworkWindows, WmQuitEndsTheModalLoopAndIsLeftForTheLoopOutside) {
  DerivedDlg dlg;
  Script script;
  script.WaitFor(Shown(dlg)).Do([] { PostQuitMessage(3); });
  RunModal(dlg, script);
  EXPECT_EQ(nullptr, dlg.m_hWnd);
  MSG msg = {};
  // PM_REMOVE matters as well: a WM_QUIT left in the queue would end the next test's message loop
  // at once.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "WM_QUIT was taken";
  EXPECT_EQ(3u, msg.wParam);
}

TEST_F(FrameworkWindows, DoModalGivesMinusOneForATemplateThatIsMissing) {
  // No template has this number, so no dialog appears and no script is needed to close one.
  CDialog dlg(999);
  EXPECT_EQ(-1, dlg.DoModal());
  EXPECT_EQ(nullptr, dlg.m_hWnd);
}

TEST_F(FrameworkWindows, DeviceContextsRaiseResourceExceptionWhenTheSystemGivesNone) {
  HWND gone = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(nullptr, gone);
  {
    CWnd live;
    live.m_hWnd = gone;
    CClientDC dc(&live);
    EXPECT_NE(nullptr, dc.GetSafeHdc());
    EXPECT_EQ(gone, WindowFromDC(dc.m_hDC));
    // The handle was put in by hand and is taken out again before live is destroyed, so that its
    // destructor finds no window and gone lasts until DestroyWindow.
    live.m_hWnd = nullptr;
  }
  DestroyWindow(gone);
  CWnd wnd;
  // The stale handle is needed for the failure: with a null one GetDC would succeed and give the
  // screen's device context.
  wnd.m_hWnd = gone;
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"CClientDC", [&] { CClientDC dc(&wnd); }},
      {"CPaintDC", [&] { CPaintDC dc(&wnd); }},
  };
  for (const Case& c : cases) {
    try {
      c.make();
      ADD_FAILURE() << c.what << " of a destroyed window raised nothing";
    } catch (CResourceException* e) {
      // The more derived type is caught first, as the CException clause would take it too. Each
      // clause deletes the exception it catches.
      e->Delete();
    } catch (CException* e) {
      ADD_FAILURE() << c.what << " raised another exception";
      e->Delete();
    }
  }
  wnd.m_hWnd = nullptr;
}

TEST_F(FrameworkWindows, NamesComeFromTheTitleStringAndTheExecutable) {
  const std::wstring exe = ExecutablePath();
  EXPECT_STREQ(L"Framework Test", theTestApp.m_pszAppName);
  EXPECT_STREQ(L"framework_window_tests", theTestApp.m_pszExeName);
  // Drops the four characters of ".exe" before adding the help file's extension.
  EXPECT_EQ(exe.substr(0, exe.size() - 4) + L".HLP", theTestApp.m_pszHelpFilePath);
  EXPECT_STREQ(L"framework_window_tests.INI", theTestApp.m_pszProfileName);
  EXPECT_EQ(nullptr, theTestApp.m_pszRegistryKey);

  // Comes after the checks above because it changes the global application: the profile name turns
  // from the INI file's into the application's.
  theTestApp.SetRegistryKey(L"Quenvale Framework Test Key");
  EXPECT_STREQ(L"Quenvale Framework Test Key", theTestApp.m_pszRegistryKey);
  EXPECT_STREQ(L"Framework Test", theTestApp.m_pszProfileName);
  HKEY key = nullptr;
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExW(HKEY_CURRENT_USER,
                                                L"Software\\Quenvale Framework Test Key", 0,
                                                KEY_READ, &key))
      << "SetRegistryKey created its key";
}

TEST_F(FrameworkWindows, AfxWinMainEndsWithExitInstanceWhenInitInstanceSaysFalse) {
  struct Case {
    const char* what;
    std::function<BOOL()> initInstance;
    int exitCode;  // ExitInstance's own, -1 for the framework's
    int expected;
  };
  // Declared before the cases, because the third one captures it by reference.
  TestWindow mainWindow;
  const Case cases[] = {
      {"FALSE: no loop, ExitInstance's result", [] { return FALSE; }, 7, 7},
      {"TRUE: the loop runs to WM_QUIT, whose code it gives",
       [] { PostQuitMessage(5); return TRUE; }, -1, 5},
      {"TRUE: the loop ends with the main window's window (code 0, not the timer's 9)",
       [&] {
         if (!mainWindow.Create()) return FALSE;
         theTestApp.m_pMainWnd = &mainWindow;
         PostMessageW(mainWindow.m_hWnd, WM_CLOSE, 0, 0);
         return TRUE;
       },
       -1, 0},
  };
  // One timer guards all the cases. Should closing the main window not end the loop, this ends it
  // after five seconds with 9, and the case fails against its expected 0 instead of hanging.
  const UINT_PTR backstop = SetTimer(nullptr, 0, 5000, QuitWithNine);
  for (const Case& c : cases) {
    theTestApp.calls.clear();
    theTestApp.initInstance = c.initInstance;
    theTestApp.exitCode = c.exitCode;
    // An array and not a literal, as the parameter is a writable string. It lives to the end of
    // the round, where m_lpCmdLine is compared with it.
    wchar_t arguments[] = L"one two";
    EXPECT_EQ(c.expected, AfxWinMain(GetModuleHandleW(nullptr), nullptr, arguments, SW_SHOW))
        << c.what;
    // The same for every case: ExitInstance runs even when InitInstance gives FALSE.
    const std::vector<std::string> order = {"InitApplication", "InitInstance", "ExitInstance"};
    EXPECT_EQ(order, theTestApp.calls) << c.what;
    EXPECT_STREQ(L"one two", theTestApp.m_lpCmdLine);
  }
  KillTimer(nullptr, backstop);
  EXPECT_EQ(nullptr, theTestApp.m_pMainWnd);
  // The last function refers to the local mainWindow, so the global application must not keep it
  // after this test.
  theTestApp.initInstance = nullptr;
  theTestApp.exitCode = -1;
}

// The platform's dialog manager, as the framework's dialogs rely on it: a dialog of the system's
// own modal loop whose procedure records the commands it gets.
struct PlatformDialog {
  // Static, as the system calls Proc without an object. The list grows with every dialog shown, so
  // a test that reads it clears it first.
  static inline std::vector<WPARAM> commands;
  static inline BOOL initResult = TRUE;

  static INT_PTR CALLBACK Proc(HWND hWnd, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
      // Moves the focus off the default choice, so that FALSE can be told from TRUE by where the
      // focus ends up.
      if (!initResult) SetFocus(GetDlgItem(hWnd, IDCANCEL));
      return initResult;
    }
    if (message == WM_COMMAND) {
      commands.push_back(wParam);
      // Only Cancel closes the dialog. OK is just recorded, which keeps the window up for the
      // Escape that follows Enter.
      if (LOWORD(wParam) == IDCANCEL) EndDialog(hWnd, IDCANCEL);
      return TRUE;
    }
    return FALSE;
  }
  static HWND Find() { return FindWindowW(nullptr, L"Test dialog"); }
};

TEST(PlatformDialogManager, EnterGivesTheDefaultButtonsCommandAndEscapeIdCancel) {
  PlatformDialog::commands.clear();
  PlatformDialog::initResult = TRUE;
  Script script;
  script.WaitFor([] { return PlatformDialog::Find() != nullptr; })
      .Do([] { driver::PressKey(VK_RETURN); })
      .Do([] { driver::PressKey(VK_ESCAPE); });
  script.Start();
  EXPECT_EQ(IDCANCEL, DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kTemplate),
                                      nullptr, PlatformDialog::Proc, 0));
  EXPECT_TRUE(script.Finished());
  // BN_CLICKED is 0, so the two values are plainly IDOK and IDCANCEL; a command with another code
  // in its high word would not compare equal.
  const std::vector<WPARAM> expected = {MAKEWPARAM(IDOK, BN_CLICKED), MAKEWPARAM(IDCANCEL, BN_CLICKED)};
  EXPECT_EQ(expected, PlatformDialog::commands) << "Enter, then Escape";
}

TEST(PlatformDialogManager, InitDialogTrueFocusesTheFirstTabStopFalseLeavesTheFocus) {
  struct Case {
    BOOL initResult;
    int focused;
  };
  const Case cases[] = {{TRUE, IDOK}, {FALSE, IDCANCEL}};
  for (const Case& c : cases) {
    // Set before the dialog is made, since WM_INITDIALOG arrives during DialogBoxParamW.
    PlatformDialog::initResult = c.initResult;
    int focused = 0;
    Script script;
    script.WaitFor([] { return PlatformDialog::Find() != nullptr; }).Do([&] {
      // GetFocus answers for the calling thread only, so this step has to run on the dialog's own
      // thread.
      focused = GetDlgCtrlID(GetFocus());
      // Proc ends the dialog on this command, which lets DialogBoxParamW return.
      PostMessageW(PlatformDialog::Find(), WM_COMMAND, IDCANCEL, 0);
    });
    script.Start();
    DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kTemplate), nullptr,
                    PlatformDialog::Proc, 0);
    EXPECT_EQ(c.focused, focused) << "WM_INITDIALOG returned " << c.initResult;
  }
}

}  // namespace
