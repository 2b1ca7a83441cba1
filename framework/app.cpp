/*
 * Starts a program, pumps its messages and shuts it down around one application object. That
 * object's constructor records it in the state behind Module, where AfxWinMain finds it, fills in
 * its handles and names through AfxWinInit, and calls InitApplication, InitInstance and Run. Run
 * pumps messages until WM_QUIT or an error, and ExitInstance turns the last message into the exit
 * code. Resource lookups and message boxes go through the same shared state.
 */
#include "app.h"

#include "modulefile.h"
#include "msgbox.h"
#include "wnd.h"

namespace {

// What the framework keeps for the program's module.
struct ModuleState {
  CWinApp* app = nullptr;
  CWinThread* thread = nullptr;
  HINSTANCE instance = nullptr;
  HINSTANCE resources = nullptr;
  COccManager* occManager = nullptr;
  std::unique_ptr<COccManager> defaultOccManager;
};

// Built on first use: the application object registers itself from its constructor, during
// the start-up of the program's globals.
ModuleState& Module() {
  static ModuleState state;
  return state;
}

// The string resource nID of module, empty when there is none.
std::wstring LoadResourceString(HINSTANCE module, UINT nID) {
  // With a buffer length of 0, LoadStringW stores a pointer to the resource itself, which is
  // read-only and need not be null-terminated, so the string is built from the returned length.
  const wchar_t* text = nullptr;
  const int n = LoadStringW(module, nID, reinterpret_cast<LPWSTR>(&text), 0);
  return n > 0 && text != nullptr ? std::wstring(text, static_cast<std::size_t>(n)) : std::wstring();
}

// How the application shows the framework's message boxes.
int ShowThroughApplication(LPCTSTR lpszText, UINT nType, UINT nIDHelp) {
  return AfxGetApp()->DoMessageBox(lpszText, nType, nIDHelp);
}

}  // namespace

// CWinThread

CWinThread::CWinThread() : m_pMainWnd(nullptr), m_msgCur(), m_bRunning(FALSE) {}

CWinThread::~CWinThread() {
  if (Module().thread == this) Module().thread = nullptr;
}

BOOL CWinThread::InitInstance() { return FALSE; }

int CWinThread::Run() {
  m_bRunning = TRUE;
  while (PumpMessage(m_msgCur, [this](MSG* pMsg) { return PreTranslateMessage(pMsg); })) {
  }
  m_bRunning = FALSE;
  return ExitInstance();
}

int CWinThread::ExitInstance() {
  // PumpMessage overwrites the message with WM_NULL on an error, so only a real WM_QUIT supplies
  // an exit code: PostQuitMessage(3) ends in 3. If no loop ran, m_msgCur is still zeroed, which
  // gives 0.
  return m_msgCur.message == WM_QUIT ? static_cast<int>(m_msgCur.wParam) : 0;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg) {
  // Goes from the target window up through its parents, so a dialog sees the keys meant for its
  // controls. Handles without a CWnd are passed over, and the first TRUE stops dispatch.
  for (HWND hWnd = pMsg->hwnd; hWnd != nullptr; hWnd = GetParent(hWnd)) {
    if (CWnd* wnd = CWnd::FromHandlePermanent(hWnd); wnd != nullptr && wnd->PreTranslateMessage(pMsg))
      return TRUE;
  }
  return FALSE;
}

void CWinThread::WindowGone(const CWnd* pWnd) {
  if (pWnd == nullptr || pWnd != m_pMainWnd) return;
  m_pMainWnd = nullptr;
  // A message loop that runs for the main window ends with it.
  if (m_bRunning) PostQuitMessage(0);
}

// CWinApp

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName)
    : m_hInstance(nullptr), m_lpCmdLine(nullptr), m_nCmdShow(SW_SHOWNORMAL),
      m_pszAppName(nullptr), m_pszExeName(nullptr), m_pszHelpFilePath(nullptr),
      m_pszProfileName(nullptr), m_pszRegistryKey(nullptr), m_dwRestartManagerSupportFlags(0),
      m_hLangResourceDLL(nullptr) {
  if (lpszAppName != nullptr) {
    m_strAppName = lpszAppName;
    m_pszAppName = m_strAppName.c_str();
  }
  Module().app = this;
  Module().thread = this;
  AfxSetMessageBoxHandler(ShowThroughApplication);
}

CWinApp::~CWinApp() {
  if (m_hLangResourceDLL != nullptr) FreeLibrary(m_hLangResourceDLL);
  if (Module().app != this) return;
  Module().app = nullptr;
  AfxSetMessageBoxHandler(nullptr);
}

void CWinApp::SetCurrentHandles() {
  // Each m_psz pointer looks into its m_str string and is taken again after an assignment, which
  // may move the buffer. A name given to the constructor wins over the AFX_IDS_APP_TITLE resource,
  // and the executable's name is the last resort.
  const std::wstring path = ModuleFilePath(m_hInstance);
  m_strExeName = FileTitle(path);
  m_pszExeName = m_strExeName.c_str();
  if (m_pszAppName == nullptr) {
    m_strAppName = LoadResourceString(AfxGetResourceHandle(), AFX_IDS_APP_TITLE);
    if (m_strAppName.empty()) m_strAppName = m_strExeName;
    m_pszAppName = m_strAppName.c_str();
  }
  m_strHelpFilePath = WithoutExtension(path) + L".HLP";
  m_pszHelpFilePath = m_strHelpFilePath.c_str();
  // Until SetRegistryKey, profile settings would go to an initialisation file.
  m_strProfileName = m_strExeName + L".INI";
  m_pszProfileName = m_strProfileName.c_str();
}

BOOL CWinApp::InitApplication() { return TRUE; }

BOOL CWinApp::InitInstance() {
  // A satellite library beside the executable, named after it with the user's language
  // (QuenvaleDEU.dll) or LOC, supplies translated resources. It is mapped as data only: no
  // code of it runs.
  const std::wstring stem =
      WithoutExtension(ModuleFilePath(m_hInstance != nullptr ? m_hInstance : AfxGetInstanceHandle()));
  // If the locale query fails, the buffer stays empty and the loop skips that suffix. The language
  // library is tried first, and LOC only when it did not load.
  wchar_t language[16] = L"";
  GetLocaleInfoW(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), LOCALE_SABBREVLANGNAME,
                 language, 16);
  const wchar_t* const suffixes[] = {language, L"LOC"};
  for (const wchar_t* suffix : suffixes) {
    if (*suffix == L'\0' || m_hLangResourceDLL != nullptr) continue;
    m_hLangResourceDLL =
        LoadLibraryExW((stem + suffix + L".dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  }
  if (m_hLangResourceDLL != nullptr) AfxSetResourceHandle(m_hLangResourceDLL);
  return TRUE;
}

int CWinApp::ExitInstance() {
  if (m_hLangResourceDLL != nullptr) {
    // Resources move back to the instance before the library is unmapped, so no lookup uses a dead
    // handle; a different handle set in the meantime is kept.
    if (AfxGetResourceHandle() == m_hLangResourceDLL) AfxSetResourceHandle(AfxGetInstanceHandle());
    FreeLibrary(m_hLangResourceDLL);
    m_hLangResourceDLL = nullptr;
  }
  return CWinThread::ExitInstance();
}

LRESULT CWinApp::ProcessWndProcException(CException* e, const MSG* pMsg) {
  const LRESULT result = pMsg != nullptr ? HandlerExceptionResult(*pMsg) : 0;
  if (dynamic_cast<CMemoryException*>(e) != nullptr)
    e->ReportError(MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
  else
    e->ReportError(MB_ICONSTOP);
  return result;
}

int CWinApp::DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt) {
  HWND owner = m_pMainWnd != nullptr ? m_pMainWnd->GetSafeHwnd() : nullptr;
  // The main window may already be destroyed, and a box with an invalid owner would fail to
  // appear; without an owner it still shows.
  if (owner != nullptr && !IsWindow(owner)) owner = nullptr;
  MSGBOXPARAMSW params = {};
  params.cbSize = sizeof params;
  params.hwndOwner = owner;
  params.lpszText = lpszPrompt;
  params.lpszCaption = m_pszAppName;
  params.dwStyle = nType;
  params.dwContextHelpId = nIDPrompt;
  return MessageBoxIndirectW(&params);
}

void CWinApp::WinHelp(DWORD_PTR dwData, UINT nCmd) {
  HWND owner = m_pMainWnd != nullptr ? m_pMainWnd->GetSafeHwnd() : nullptr;
  if (!::WinHelpW(owner, m_pszHelpFilePath, nCmd, dwData))
    AfxMessageBox(L"Help could not be started.");
}

void CWinApp::OnHelp() {
  if (m_pMainWnd != nullptr && m_pMainWnd->m_nIDHelp != 0)
    WinHelp(HID_BASE_RESOURCE + m_pMainWnd->m_nIDHelp, HELP_CONTEXT);
  else
    WinHelp(0, HELP_FINDER);
}

HICON CWinApp::LoadIcon(UINT nIDResource) const {
  return ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIDResource));
}

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey) {
  m_strRegistryKey = lpszRegistryKey != nullptr ? lpszRegistryKey : L"";
  m_pszRegistryKey = m_strRegistryKey.c_str();
  m_strProfileName = m_pszAppName != nullptr ? m_pszAppName : L"";
  m_pszProfileName = m_strProfileName.c_str();
}

// Module-wide functions

CWinApp* AfxGetApp() { return Module().app; }

CWinThread* AfxGetThread() { return Module().thread; }

HINSTANCE AfxGetInstanceHandle() {
  return Module().instance != nullptr ? Module().instance : GetModuleHandleW(nullptr);
}

HINSTANCE AfxGetResourceHandle() {
  return Module().resources != nullptr ? Module().resources : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE hInstResource) { Module().resources = hInstResource; }

void AfxEnableControlContainer(COccManager* pOccManager) {
  ModuleState& module = Module();
  // Null selects a default manager, built on the first such call and reused after; a manager
  // passed in is not owned here and has to outlive its use.
  if (pOccManager == nullptr) {
    if (module.defaultOccManager == nullptr) module.defaultOccManager = std::make_unique<COccManager>();
    pOccManager = module.defaultOccManager.get();
  }
  module.occManager = pOccManager;
}

COccManager* AfxGetModuleOccManager() { return Module().occManager; }

BOOL PumpMessage(MSG& msg, const std::function<BOOL(MSG*)>& preTranslate) {
  const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
  // GetMessageW returns 0 for WM_QUIT and -1 for an error. Both end the loop, but after an error
  // msg may hold old contents, so WM_NULL keeps ExitInstance from reading a stale exit code.
  if (got == -1) msg.message = WM_NULL;
  if (got == 0 || got == -1) return FALSE;
  if (!preTranslate(&msg)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return TRUE;
}

BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE, LPTSTR lpCmdLine, int nCmdShow) {
  ModuleState& module = Module();
  // Both handles are set first, because SetCurrentHandles may load the application title through
  // AfxGetResourceHandle.
  module.instance = hInstance;
  module.resources = hInstance;
  if (CWinApp* app = module.app) {
    app->m_hInstance = hInstance;
    app->m_strCmdLine = lpCmdLine != nullptr ? lpCmdLine : L"";
    app->m_lpCmdLine = app->m_strCmdLine.data();
    app->m_nCmdShow = nCmdShow;
    app->SetCurrentHandles();
  }
  return TRUE;
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow) {
  CWinApp* app = AfxGetApp();
  if (app == nullptr || !AfxWinInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow)) return -1;
  try {
    if (!app->InitApplication()) return -1;
    // FALSE means there is nothing to loop for, as when a program did its work in a modal dialog.
    // The exit code still comes from ExitInstance, which in CWinApp also frees the satellite
    // library.
    if (!app->InitInstance()) {
      if (app->m_pMainWnd != nullptr) app->m_pMainWnd->DestroyWindow();
      return app->ExitInstance();
    }
    return app->Run();
  } catch (CException* e) {
    // Only handlers are covered by the window procedure; start-up has no one else to report.
    e->ReportError(MB_ICONSTOP);
    e->Delete();
  } catch (...) {
  }
  return -1;
}
