// The application and its thread, the framework's entry point and module-wide settings.
#pragma once

#include "cmdtarget.h"
#include "exceptions.h"

#include <functional>
#include <memory>
#include <string>

class CWnd;

// Help contexts of resources: a dialog's help context is this base plus its template id.
#define HID_BASE_RESOURCE 0x00020000UL
// The application-title string resource: when present, the application's name.
#define AFX_IDS_APP_TITLE 0xE000
// The help command.
#define ID_HELP 0xE146

// Hosts OLE controls in the module's dialogs. This framework's dialogs host none; the object
// records that the module asked for control containment.
class COccManager : public CObject {
 public:
  COccManager() = default;
};

// A thread of the program that runs windows: its main window and its message loop.
class CWinThread : public CCmdTarget {
 public:
  CWinThread();
  ~CWinThread() override;

  // Per-instance set-up; FALSE ends the thread without a message loop.
  virtual BOOL InitInstance();
  // Runs the message loop until WM_QUIT, then returns ExitInstance's result.
  virtual int Run();
  // Last clean-up; returns the thread's exit code (the WM_QUIT code, 0 when none came).
  virtual int ExitInstance();
  // Lets the windows under the message's target translate it first; TRUE when one did.
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // Told by the framework that pWnd's window is destroyed or its object ends: when pWnd is the
  // main window, there is none from now on, and Run's loop, if it runs, ends.
  void WindowGone(const CWnd* pWnd);

  // The main window: the owner of the framework's message boxes and the target of the help
  // command. Cleared by the framework when that window is destroyed.
  CWnd* m_pMainWnd;

 protected:
  MSG m_msgCur;  // the message the loop last took, WM_QUIT at its end

 private:
  BOOL m_bRunning;  // Run's loop is active: the main window's destruction posts WM_QUIT
};

// The application object. Its constructor makes it the current application (AfxGetApp).
class CWinApp : public CWinThread {
 public:
  // lpszAppName null: the name comes from the application-title string or the executable.
  explicit CWinApp(LPCTSTR lpszAppName = nullptr);
  ~CWinApp() override;

  // Application-wide set-up before InitInstance; TRUE to go on.
  virtual BOOL InitApplication();
  // Loads a language satellite resource library beside the executable, if there is one.
  BOOL InitInstance() override;
  // Releases the satellite library; returns the exit code.
  int ExitInstance() override;

  // Reports an exception that left a message handler, for the message pMsg; returns the
  // message's result. CMemoryException: system-modal box with the exclamation icon; any other:
  // stop icon. The program goes on.
  virtual LRESULT ProcessWndProcException(CException* e, const MSG* pMsg);
  // Shows a message box owned by the main window with the application's name as caption.
  virtual int DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt);
  // Asks the system's help viewer for the application's help file; shows the framework's
  // message when help cannot be started.
  virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);
  // The help command: help on the main window (a dialog's help context follows its template).
  void OnHelp();

  // A shared icon from the application's resources; null when there is none.
  HICON LoadIcon(UINT nIDResource) const;
  // From now on profile settings live in the registry under
  // HKEY_CURRENT_USER\Software\<key>\<application name>; creates nothing by itself.
  void SetRegistryKey(LPCTSTR lpszRegistryKey);

  HINSTANCE m_hInstance;
  LPTSTR m_lpCmdLine;     // the command line after the program's name
  int m_nCmdShow;
  LPCTSTR m_pszAppName;   // caption of message boxes, profile name under the registry key
  LPCTSTR m_pszExeName;   // the executable's file name without directory and extension
  LPCTSTR m_pszHelpFilePath;
  LPCTSTR m_pszProfileName;
  LPCTSTR m_pszRegistryKey;  // null until SetRegistryKey
  DWORD m_dwRestartManagerSupportFlags;
  HINSTANCE m_hLangResourceDLL;  // the satellite resource library, null when none

  DECLARE_MESSAGE_MAP()

 private:
  friend BOOL AfxWinInit(HINSTANCE, HINSTANCE, LPTSTR, int);
  // Names taken from the executable and the resources: application, help file, profile.
  void SetCurrentHandles();

  std::wstring m_strCmdLine;
  std::wstring m_strAppName;
  std::wstring m_strExeName;
  std::wstring m_strHelpFilePath;
  std::wstring m_strProfileName;
  std::wstring m_strRegistryKey;
};

// The current application, or null before its constructor ran.
CWinApp* AfxGetApp();
// The current thread's object (the application for the main thread).
CWinThread* AfxGetThread();
// The module of the program's instance.
HINSTANCE AfxGetInstanceHandle();
// The module that resources are loaded from: the satellite library or the program's module.
HINSTANCE AfxGetResourceHandle();
// Loads resources from hInstResource from now on.
void AfxSetResourceHandle(HINSTANCE hInstResource);

// Enables hosting OLE controls in the module's dialogs; null installs the framework's default
// occupancy manager.
void AfxEnableControlContainer(COccManager* pOccManager = nullptr);
// The occupancy manager recorded for the module; null before AfxEnableControlContainer.
COccManager* AfxGetModuleOccManager();

// The framework's message pump, for the application's loop and the modal dialogs': takes the
// thread's next message into msg and, unless preTranslate handles it, translates and dispatches
// it. FALSE, with nothing dispatched, when the message is WM_QUIT or GetMessage fails (msg then
// holds WM_NULL): the loop ends.
BOOL PumpMessage(MSG& msg, const std::function<BOOL(MSG*)>& preTranslate);

// The framework's start-up: instance handle, command line and the application's names.
BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);
// The framework's entry point: start-up, InitApplication, InitInstance, then the message loop
// or, when InitInstance gives FALSE, the exit. Returns the process's exit code.
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);
