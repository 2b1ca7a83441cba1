// Quenvale's main dialog and application object, run in this process with the program's
// resources and driven from inside the dialog's modal loop.
#include <gtest/gtest.h>

#include "quenvaleapp.h"
#include "quenvaledlg.h"
#include "bmpfixture.h"
#include "windowdriver.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using driver::ExecutablePath;
using driver::ExecutableStem;
using driver::Script;
using driver::Shown;

// The dialog with its icon in reach of the tests.
class OpenQuenvaleDlg : public CQuenvaleDlg {
 public:
  using CQuenvaleDlg::m_hIcon;
};

// The dialog with one more command, whose handler raises what the test asks for.
class RaisingDlg : public CQuenvaleDlg {
 public:
  // The id matches none of the dialog's own controls, so a command carrying it is answered by the
  // map entry for OnRaise.
  static constexpr UINT kRaise = 40001;
  // Must be set before kRaise is posted: calling an empty std::function throws
  // std::bad_function_call, which would be reported in place of the exception under test.
  std::function<void()> raise;

 protected:
  afx_msg void OnRaise() { raise(); }
  DECLARE_MESSAGE_MAP()
};

// Naming CQuenvaleDlg as the base chains the maps, so Compute and Cancel still reach the dialog's
// own handling.
BEGIN_MESSAGE_MAP(RaisingDlg, CQuenvaleDlg)
  ON_COMMAND(kRaise, &RaisingDlg::OnRaise)
END_MESSAGE_MAP()

// Records the wParam of each message of one kind sent to one window, through a hook on this
// thread, and runs onSent, if given, as the message arrives, before the window handles it.
class SentMessages {
 public:
  explicit SentMessages(UINT message, std::function<void(WPARAM)> onSent = nullptr)
      : message_(message), onSent_(std::move(onSent)) {
    current_ = this;
    hook_ = SetWindowsHookExW(WH_CALLWNDPROC, Hook, nullptr, GetCurrentThreadId());
  }
  ~SentMessages() {
    UnhookWindowsHookEx(hook_);
    current_ = nullptr;
  }
  void Watch(HWND hWnd) { watched_ = hWnd; }
  const std::vector<WPARAM>& wParams() const { return wParams_; }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* msg = reinterpret_cast<const CWPSTRUCT*>(lParam);
    SentMessages* self = current_;
    if (code == HC_ACTION && self != nullptr && msg->hwnd == self->watched_ &&
        msg->message == self->message_) {
      self->wParams_.push_back(msg->wParam);
      if (self->onSent_) self->onSent_(msg->wParam);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  static inline SentMessages* current_ = nullptr;
  UINT message_;
  std::function<void(WPARAM)> onSent_;
  HHOOK hook_;
  HWND watched_ = nullptr;
  std::vector<WPARAM> wParams_;
};

// A 32 x 32 icon whose pixel (column c, row r) has red 8c, green 8r and blue 0x5A, so that
// any pixel of it drawn on the screen tells where the icon's corner is.
class CodedIcon {
 public:
  CodedIcon() {
    std::vector<uint32_t> colour(32 * 32);
    // Alpha is the top byte, then red, green and blue. Column 3, row 2 gives red 24 and green 16,
    // so 0xFF18105A; the largest value, 8 * 31 = 248, still fits its byte.
    for (int r = 0; r < 32; ++r)
      for (int c = 0; c < 32; ++c) colour[r * 32 + c] = 0xFF00005Au | (8u * c) << 16 | (8u * r) << 8;
    const std::vector<uint8_t> mask(32 * 32 / 8, 0);  // opaque everywhere
    ICONINFO info = {};
    info.fIcon = TRUE;
    info.hbmColor = CreateBitmap(32, 32, 1, 32, colour.data());
    info.hbmMask = CreateBitmap(32, 32, 1, 1, mask.data());
    handle = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so they can go at once while the icon lives on.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
  }
  // This handle belongs to the test, unlike one from LoadIcon, which is shared and must not be
  // destroyed. By the time a test leaves its scope RunModal has returned and the dialog's window
  // no longer uses it.
  ~CodedIcon() { DestroyIcon(handle); }

  // Where the icon's top-left corner lies in the client area of hWnd, read from the first
  // pixel of it found on the screen; false when none shows.
  static bool FindCorner(HWND hWnd, int width, int height, POINT* corner) {
    HDC dc = GetDC(hWnd);
    const bool found = FindCornerIn(dc, width, height, corner);
    ReleaseDC(hWnd, dc);
    return found;
  }
  // The same, read from dc: what has been drawn into it so far.
  static bool FindCornerIn(HDC dc, int width, int height, POINT* corner) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const COLORREF p = GetPixel(dc, x, y);
        if (GetBValue(p) == 0x5A && GetRValue(p) % 8 == 0 && GetGValue(p) % 8 == 0) {
          corner->x = x - GetRValue(p) / 8;
          corner->y = y - GetGValue(p) / 8;
          return true;
        }
      }
    return false;
  }

  HICON handle;
};

// The tests share one process and one theApp, so each must leave the application without a main
// window and with its own module as the source of resources.
class QuenvaleDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable static array, since the parameter is not const and the application may hold the
    // pointer for longer than SetUp runs.
    static wchar_t noArguments[] = L"";
    AfxWinInit(GetModuleHandleW(nullptr), nullptr, noArguments, SW_SHOWNORMAL);
  }
  void TearDown() override {
    theApp.m_pMainWnd = nullptr;
    // One test points the resource handle at kernel32. Left so, later dialogs would look for their
    // template there.
    AfxSetResourceHandle(GetModuleHandleW(nullptr));
  }

  // Runs dlg modally as the application's main window while script drives it.
  static INT_PTR RunModal(CDialog& dlg, Script& script) {
    return driver::RunModal(dlg, script, &theApp);
  }
};

// The checks run as a script step because the window and its controls exist only while DoModal
// runs.
TEST_F(QuenvaleDialog, ShowsItsCaptionButtonsAndFramesWithTheFocusOnCompute) {
  CQuenvaleDlg dlg;
  Script script;
  script.WaitFor(Shown(dlg)).Do([&] {
    HWND hWnd = dlg.m_hWnd;
    EXPECT_EQ(L"Quenvale", driver::WindowText(hWnd));
    const LONG style = GetWindowLongW(hWnd, GWL_STYLE);
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the masked style is compared with the
    // whole value; a border alone would also be nonzero.
    EXPECT_EQ(WS_CAPTION, style & WS_CAPTION) << std::hex << style;
    EXPECT_EQ(0, style & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME))
        << "no window menu, no caption buttons, fixed size; style " << std::hex << style;
    EXPECT_EQ(WS_EX_APPWINDOW, GetWindowLongW(hWnd, GWL_EXSTYLE) & WS_EX_APPWINDOW);

    struct Child {
      int id;
      const wchar_t* className;
      const wchar_t* text;
      LONG type;  // the control's own style bits
    };
    const Child expected[] = {
        {IDOK, L"Button", L"Compute", BS_DEFPUSHBUTTON},
        {IDCANCEL, L"Button", L"Cancel", BS_PUSHBUTTON},
        {IDC_SOURCE_FRAME, L"Static", L"", SS_BLACKFRAME},
        {IDC_RESULT_FRAME, L"Static", L"", SS_BLACKFRAME},
    };
    // The walk follows the z-order, which for a new dialog is the template's order, so the table
    // checks the order of the controls as well as their content.
    HWND child = GetWindow(hWnd, GW_CHILD);
    for (const Child& c : expected) {
      ASSERT_NE(nullptr, child) << "no child for id " << c.id;
      EXPECT_EQ(c.id, GetDlgCtrlID(child));
      EXPECT_EQ(c.className, driver::ClassName(child)) << "id " << c.id;
      EXPECT_EQ(c.text, driver::WindowText(child)) << "id " << c.id;
      // The low five bits hold the type of either class: 1 for the default button, 0 for a plain
      // one, 7 for a black frame. Window styles such as WS_VISIBLE lie above them.
      EXPECT_EQ(c.type, GetWindowLongW(child, GWL_STYLE) & 0x1F) << "id " << c.id;
      child = GetWindow(child, GW_HWNDNEXT);
    }
    EXPECT_EQ(nullptr, child) << "more than four children";
    EXPECT_EQ(GetDlgItem(hWnd, IDOK), GetFocus()) << "the focus is not on Compute";
  });
  // A step of its own: a failed ASSERT above returns from its lambda alone, and Escape still ends
  // the modal loop.
  script.Do([] { driver::PressKey(VK_ESCAPE); });
  EXPECT_EQ(IDCANCEL, RunModal(dlg, script));
  EXPECT_EQ(nullptr, dlg.m_hWnd);
}

TEST_F(QuenvaleDialog, ComputeKeepsItOpenAndCancelOrEscapeEndIt) {
  struct Ending {
    const char* name;
    std::function<void(HWND)> press;
  };
  const Ending endings[] = {
      {"Cancel", [](HWND hWnd) { driver::Click(hWnd, IDCANCEL); }},
      {"Escape", [](HWND) { driver::PressKey(VK_ESCAPE); }},
  };
  // Compute finds two pictures in the current directory, so it runs through without a box.
  fixture::ScratchDir dir;
  fixture::Bmp picture;
  picture.width = picture.height = 512;
  dir.Write("QV_01.bmp", fixture::Encode(picture));
  dir.Write("QV_02.bmp", fixture::Encode(picture));
  WCHAR previous[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryW(dir.path().wstring().c_str()));
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.name);
    CQuenvaleDlg dlg;
    SentMessages recorder(WM_COMMAND);
    const WPARAM compute = MAKEWPARAM(IDOK, BN_CLICKED);
    Script script;
    script.WaitFor(Shown(dlg))
        .Do([&] {
          recorder.Watch(dlg.m_hWnd);
          driver::PressKey(VK_RETURN);
        })
        .WaitFor([&] { return recorder.wParams().size() == 1; })
        .Do([&] {
          EXPECT_EQ(compute, recorder.wParams()[0]) << "Enter gives Compute's command";
          EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd)) << "Enter ended the dialog";
          driver::Click(dlg.m_hWnd, IDOK);
        })
        .WaitFor([&] { return recorder.wParams().size() == 2; })
        .Do([&] {
          EXPECT_EQ(compute, recorder.wParams()[1]);
          EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd)) << "a click on Compute ended the dialog";
          ending.press(dlg.m_hWnd);
        });
    EXPECT_EQ(IDCANCEL, RunModal(dlg, script));
    EXPECT_EQ(nullptr, theApp.m_pMainWnd) << "the main window was not cleared with its window";
  }
  SetCurrentDirectoryW(previous);
}

TEST_F(QuenvaleDialog, FrameWithTheHigherIdIsOnTheLeft) {
  CQuenvaleDlg dlg;
  Script script;
  script.WaitFor(Shown(dlg)).Do([&] {
    CWnd* source = dlg.GetDlgItem(IDC_SOURCE_FRAME);
    CWnd* result = dlg.GetDlgItem(IDC_RESULT_FRAME);
    ASSERT_NE(nullptr, source);
    ASSERT_NE(nullptr, result);
    EXPECT_EQ(source, dlg.GetDlgItem(IDC_SOURCE_FRAME)) << "the same object while the window lives";
    EXPECT_EQ(GetDlgItem(dlg.m_hWnd, IDC_SOURCE_FRAME), source->m_hWnd);
    RECT left, right;
    GetWindowRect(source->m_hWnd, &left);
    GetWindowRect(result->m_hWnd, &right);
    // The right edge of a window rectangle is exclusive, so frames that touch still pass.
    EXPECT_LE(left.right, right.left) << "frame 1001 is not left of frame 1000";
    EXPECT_EQ(left.top, right.top);
    EXPECT_EQ(nullptr, dlg.GetDlgItem(999));
    driver::PressKey(VK_ESCAPE);
  });
  EXPECT_EQ(IDCANCEL, RunModal(dlg, script));
}

TEST_F(QuenvaleDialog, SetsOneIconAsLargeSmallAndDragIcon) {
  OpenQuenvaleDlg dlg;
  // The constructor takes the application icon from the resources, a shared handle.
  EXPECT_EQ(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME)), dlg.m_hIcon);
  // Kept here because m_hIcon is overwritten below, and the end of the test asks whether this
  // handle survived the dialog.
  const HICON applicationIcon = dlg.m_hIcon;
  // A handle of the test's own, so that the check holds whatever the resources hold.
  CodedIcon icon;
  // Set before the window is created, because the checks expect the dialog to have handed this
  // handle to its window by the time it shows.
  dlg.m_hIcon = icon.handle;
  Script script;
  script.WaitFor(Shown(dlg)).Do([&] {
    EXPECT_EQ(icon.handle, dlg.GetIcon(TRUE));
    EXPECT_EQ(icon.handle, dlg.GetIcon(FALSE));
    EXPECT_EQ(reinterpret_cast<LRESULT>(icon.handle), dlg.SendMessage(WM_QUERYDRAGICON));
    driver::PressKey(VK_ESCAPE);
  });
  EXPECT_EQ(IDCANCEL, RunModal(dlg, script));
  if (applicationIcon != nullptr) {
    ICONINFO info;
    // GetIconInfo fails for a destroyed handle. When it succeeds it makes new bitmaps that the
    // caller must delete.
    EXPECT_TRUE(GetIconInfo(applicationIcon, &info)) << "the application icon was destroyed";
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
  }
}

TEST_F(QuenvaleDialog, MinimizedPaintingCentresTheIconTruncatingTowardZero) {
  if (GetSystemMetrics(SM_CXICON) != 32 || GetSystemMetrics(SM_CYICON) != 32)
    GTEST_SKIP() << "the table is for a system icon size of 32 x 32";
  // Client size -> the icon's corner: (size - 32 + 1) / 2 in signed arithmetic.
  struct Case {
    int width, height;
    int x, y;
  };
  const Case cases[] = {
      {96, 96, 32, 32}, {35, 33, 2, 1}, {32, 31, 0, 0}, {30, 96, 0, 32},
      {29, 64, -1, 16}, {64, 29, 16, -1}, {2, 64, -14, 16}, {1, 64, -15, 16},
  };
  OpenQuenvaleDlg dlg;
  CodedIcon icon;
  dlg.m_hIcon = icon.handle;
  // Each WM_ICONERASEBKGND the dialog is sent: whether its wParam is a device context of the
  // dialog, and whether any of the icon has been drawn into that context yet.
  struct Erase {
    bool dialogsDC, iconShown;
  };
  std::vector<Erase> erases;
  SentMessages iconErase(WM_ICONERASEBKGND, [&](WPARAM wParam) {
    const HDC dc = reinterpret_cast<HDC>(wParam);
    CRect client;
    dlg.GetClientRect(&client);
    POINT corner;
    const bool dialogsDC = WindowFromDC(dc) == dlg.m_hWnd;
    const bool shown =
        dialogsDC && CodedIcon::FindCornerIn(dc, client.Width(), client.Height(), &corner);
    erases.push_back({dialogsDC, shown});
  });
  Script script;
  HWND host = nullptr;
  script.WaitFor(Shown(dlg)).Do([&] {
    HWND hWnd = dlg.m_hWnd;
    iconErase.Watch(hWnd);
    for (HWND child = GetWindow(hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      ShowWindow(child, SW_HIDE);
    // The system gives a top-level window that it minimizes no client area and takes it off
    // the screen. So the dialog becomes a borderless child of a host window here, where the
    // minimized style leaves its client area as large as each case needs.
    host = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr,
                           nullptr, nullptr, nullptr);
    SetWindowLongW(hWnd, GWL_STYLE, WS_CHILD | WS_VISIBLE);
    SetWindowLongW(hWnd, GWL_EXSTYLE, 0);
    SetParent(hWnd, host);
    for (const Case& c : cases) {
      // The minimized style, once set, goes only with a restore.
      if (IsIconic(hWnd)) ShowWindow(hWnd, SW_RESTORE);
      SetWindowPos(hWnd, nullptr, 0, 0, c.width, c.height,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
      SetWindowLongW(hWnd, GWL_STYLE, WS_CHILD | WS_VISIBLE | WS_MINIMIZE);
      ASSERT_TRUE(dlg.IsIconic());
      CRect rect;
      dlg.GetClientRect(&rect);
      ASSERT_EQ(c.width, rect.Width());
      ASSERT_EQ(c.height, rect.Height());
      erases.clear();
      RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
      EXPECT_EQ(1u, erases.size()) << "WM_ICONERASEBKGND sent while painting " << c.width << " x "
                                   << c.height;
      for (const Erase& e : erases) {
        EXPECT_TRUE(e.dialogsDC) << "WM_ICONERASEBKGND without the paint's device context";
        EXPECT_FALSE(e.iconShown) << "WM_ICONERASEBKGND after the icon was drawn";
      }
      POINT corner;
      ASSERT_TRUE(CodedIcon::FindCorner(hWnd, c.width, c.height, &corner))
          << "no icon drawn in " << c.width << " x " << c.height;
      EXPECT_EQ(c.x, corner.x) << "client width " << c.width;
      EXPECT_EQ(c.y, corner.y) << "client height " << c.height;
    }
  });
  script.Do([&] { PostMessageW(dlg.m_hWnd, WM_COMMAND, IDCANCEL, 0); });
  EXPECT_EQ(IDCANCEL, RunModal(dlg, script));
  DestroyWindow(host);
}

TEST_F(QuenvaleDialog, ExceptionFromAHandlerIsReportedAndTheDialogGoesOn) {
  struct Case {
    const char* name;
    std::function<void()> raise;
    std::wstring text;
    LPCWSTR icon;
    bool systemModal;
  };
  const std::wstring path = L"C:\\pictures\\QV_01.bmp";
  const Case cases[] = {
      {"file", [&] { AfxThrowFileException(CFileException::endOfFile, 38, path.c_str()); },
       L"An attempt was made to access C:\\pictures\\QV_01.bmp past its end. (system error 38)",
       IDI_HAND, false},
      {"resource", [] { AfxThrowResourceException(); }, L"A required resource was unavailable.",
       IDI_HAND, false},
      {"memory", [] { AfxThrowMemoryException(); }, L"Out of memory.", IDI_EXCLAMATION, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaisingDlg dlg;
    dlg.raise = c.raise;
    driver::MessageBoxSeen seen;
    HWND box = nullptr;
    Script script;
    // The command is posted, not sent: the handler ends in a message box with a loop of its own,
    // and a sent message would hold this script step until the box closed.
    script.WaitFor(Shown(dlg))
        .Do([&] { PostMessageW(dlg.m_hWnd, WM_COMMAND, RaisingDlg::kRaise, 0); })
        .WaitFor([&] { return (box = driver::FindMessageBox()) != nullptr; })
        .Do([&] {
          // The box's details are copied while it is open and compared after the dialog has ended.
          seen = driver::ReadMessageBox(box);
          driver::DismissMessageBox(box);
        })
        .WaitFor([&] { return !IsWindow(box); })
        .Do([&] {
          EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd)) << "the dialog did not go on";
          driver::Click(dlg.m_hWnd, IDCANCEL);
        });
    EXPECT_EQ(IDCANCEL, RunModal(dlg, script));
    EXPECT_EQ(c.text, seen.text);
    EXPECT_EQ(ExecutableStem(), seen.caption) << "the caption is the executable's name";
    // LoadIconW gives the same shared handle each time for a system icon, so handles can be
    // compared.
    EXPECT_EQ(LoadIconW(nullptr, c.icon), seen.icon);
    EXPECT_EQ(c.systemModal, seen.topmost);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
  }
}

TEST_F(QuenvaleDialog, ApplicationIsNamedAfterTheExecutable) {
  ASSERT_NE(nullptr, theApp.m_pszAppName);
  EXPECT_EQ(ExecutableStem(), theApp.m_pszAppName);
  EXPECT_EQ(ExecutableStem(), theApp.m_pszExeName);
  const std::wstring exe = ExecutablePath();
  // Cutting four characters drops ".exe": C:\out\tests.exe becomes C:\out\tests.HLP.
  EXPECT_EQ(exe.substr(0, exe.size() - 4) + L".HLP", theApp.m_pszHelpFilePath);
  EXPECT_EQ(&theApp, AfxGetApp());
}

TEST_F(QuenvaleDialog, InitInstanceRunsTheDialogAndReturnsFalseLeavingNoProfileKey) {
  const std::wstring key = L"Software\\Local AppWizard-Generated Applications";
  CWnd* mainWindow = nullptr;
  Script script;
  // InitInstance makes the dialog itself, so the script can reach it only through theApp. The
  // pointer and the handle are tested in turn because either may still be null when the script
  // first asks.
  script.WaitFor([] { return theApp.m_pMainWnd != nullptr && theApp.m_pMainWnd->m_hWnd != nullptr &&
                             IsWindowVisible(theApp.m_pMainWnd->m_hWnd); })
      .Do([&] {
        mainWindow = theApp.m_pMainWnd;
        EXPECT_EQ(L"Quenvale", driver::WindowText(mainWindow->m_hWnd));
        driver::PressKey(VK_ESCAPE);
      });
  script.Start();
  EXPECT_FALSE(theApp.InitInstance());
  EXPECT_TRUE(script.Finished());
  // The pointer is only compared with null here; the dialog it named is gone.
  EXPECT_NE(nullptr, mainWindow) << "the dialog was not the main window while it ran";
  EXPECT_EQ(nullptr, theApp.m_pMainWnd);
  EXPECT_NE(nullptr, AfxGetModuleOccManager()) << "no control container enabled";
  EXPECT_STREQ(L"Local AppWizard-Generated Applications", theApp.m_pszRegistryKey);
  // With a registry key set the profile name is the plain application name, not an .INI file.
  EXPECT_STREQ(theApp.m_pszAppName, theApp.m_pszProfileName);
  HKEY opened = nullptr;
  const std::wstring profile = key + L"\\" + theApp.m_pszProfileName;
  // Setting the registry key only stores names. Neither the profile key nor its parent may exist,
  // which also requires that no earlier program left them in this user's registry.
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExW(HKEY_CURRENT_USER, profile.c_str(), 0, KEY_READ, &opened))
      << "the run created the profile key";
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened))
      << "the run created the registry key";
}

TEST_F(QuenvaleDialog, WithoutItsTemplateDoModalGivesMinusOneAndInitInstanceStillFalse) {
  // kernel32's resources hold no dialog 102.
  HMODULE other = GetModuleHandleW(L"kernel32.dll");
  ASSERT_EQ(nullptr, FindResourceW(other, MAKEINTRESOURCEW(IDD_QUENVALE_DIALOG), RT_DIALOG));
  AfxSetResourceHandle(other);
  CQuenvaleDlg dlg;
  // No script is needed: without a template no window and no modal loop come up, so the call
  // returns at once.
  EXPECT_EQ(-1, dlg.DoModal());
  EXPECT_EQ(nullptr, dlg.m_hWnd);
  EXPECT_FALSE(theApp.InitInstance());
  EXPECT_EQ(nullptr, theApp.m_pMainWnd);
}

}  // namespace
