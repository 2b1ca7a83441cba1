// Quenvale's start-up, CQuenvaleApp::InitInstance, run in this process. Beside this program
// lies a language satellite (startup_testsLOC.dll) whose dialog template has a caption of its
// own; the program's import of InitCommonControlsEx is redirected to a recorder.
#include <gtest/gtest.h>

#include "quenvaleapp.h"
#include "windowdriver.h"

#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using driver::ExecutableStem;
using driver::Script;

// The slot of this program's import table through which its calls to function of dll go;
// null when it imports no such function.
void** ImportSlot(const char* dll, const char* function) {
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
      base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       d->Name != 0; ++d) {
    if (_stricmp(reinterpret_cast<const char*>(base + d->Name), dll) != 0) continue;
    auto* name = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
    auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; name->u1.AddressOfData != 0; ++name, ++slot) {
      if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)) continue;
      const auto* byName =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
        return reinterpret_cast<void**>(&slot->u1.Function);
    }
  }
  return nullptr;
}

void* Redirect(void** slot, void* to) {
  DWORD protection;
  VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
  void* from = *slot;
  *slot = to;
  VirtualProtect(slot, sizeof *slot, protection, &protection);
  return from;
}

// What start-up did, in its order.
std::vector<std::wstring> events;

BOOL CALLBACK CountWindow(HWND, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

int ThreadWindows() {
  int count = 0;
  EnumThreadWindows(GetCurrentThreadId(), CountWindow, reinterpret_cast<LPARAM>(&count));
  return count;
}

using InitCommonControlsExCall = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
InitCommonControlsExCall realInitCommonControlsEx = nullptr;

BOOL WINAPI RecordInitCommonControlsEx(const INITCOMMONCONTROLSEX* icc) {
  wchar_t event[128];
  swprintf(event, 128, L"InitCommonControlsEx: size %lu, classes 0x%lX, %d windows",
           icc->dwSize, icc->dwICC, ThreadWindows());
  events.push_back(event);
  return realInitCommonControlsEx(icc);
}

std::wstring Text(LPCTSTR text) { return text != nullptr ? text : L"(none)"; }

class StartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    static wchar_t noArguments[] = L"";
    AfxWinInit(GetModuleHandleW(nullptr), nullptr, noArguments, SW_SHOWNORMAL);
  }
};

// The common controls come first, before any window; the dialog then comes from the satellite
// that the framework's set-up found, and while it runs the profile already lives in the
// registry, under the application's name.
TEST_F(StartUp, InitialisesControlsAndProfileBeforeTheSatellitesDialogRuns) {
  void** slot = ImportSlot("comctl32.dll", "InitCommonControlsEx");
  ASSERT_NE(nullptr, slot) << "the program does not import InitCommonControlsEx";
  realInitCommonControlsEx = reinterpret_cast<InitCommonControlsExCall>(
      Redirect(slot, reinterpret_cast<void*>(&RecordInitCommonControlsEx)));
  Script script;
  script
      .WaitFor([] { return theApp.m_pMainWnd != nullptr && driver::Shown(*theApp.m_pMainWnd)(); })
      .Do([] {
        events.push_back(L"dialog \"" + driver::WindowText(theApp.m_pMainWnd->m_hWnd) +
                         L"\" shows; registry key \"" + Text(theApp.m_pszRegistryKey) +
                         L"\", profile \"" + Text(theApp.m_pszProfileName) + L"\"");
        driver::PressKey(VK_ESCAPE);
      });
  script.Start();
  EXPECT_FALSE(theApp.InitInstance());
  EXPECT_TRUE(script.Finished());
  Redirect(slot, reinterpret_cast<void*>(realInitCommonControlsEx));
  const std::vector<std::wstring> expected = {
      L"InitCommonControlsEx: size 8, classes 0xFF, 0 windows",
      L"dialog \"Quenvale, from its satellite\" shows; registry key \"Local "
      L"AppWizard-Generated Applications\", profile \"" + ExecutableStem() + L"\"",
  };
  EXPECT_EQ(expected, events);
  theApp.ExitInstance();  // lets the satellite go
}

// Wine's comctl32 registers every class of its own when it loads, InitCommonControlsEx or not:
// what the call does cannot be seen in the classes, so the test above records the call.
TEST(CommonControls, WineRegistersTheWin95ClassesWithoutInitCommonControlsEx) {
  ASSERT_NE(nullptr, GetModuleHandleW(L"comctl32.dll"));
  const wchar_t* const classes[] = {
      WC_LISTVIEWW,  WC_TREEVIEWW,      PROGRESS_CLASSW, TRACKBAR_CLASSW,
      UPDOWN_CLASSW, WC_HEADERW,        TOOLBARCLASSNAMEW, TOOLTIPS_CLASSW,
      STATUSCLASSNAMEW, WC_TABCONTROLW, HOTKEY_CLASSW,   ANIMATE_CLASSW,
  };
  for (const wchar_t* name : classes) {
    WNDCLASSEXW info = {};
    info.cbSize = sizeof info;
    EXPECT_TRUE(GetClassInfoExW(nullptr, name, &info)) << "not registered: " << name;
  }
}

}  // namespace
