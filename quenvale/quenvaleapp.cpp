// Quenvale's application object: start-up runs the main dialog, and the program ends with it.
#include "quenvaleapp.h"

#include <commctrl.h>

#include "quenvaledlg.h"

BEGIN_MESSAGE_MAP(CQuenvaleApp, CWinApp)
  ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CQuenvaleApp::CQuenvaleApp() : CWinApp(nullptr) {}

// The one application object.
CQuenvaleApp theApp;

BOOL CQuenvaleApp::InitInstance() {
  INITCOMMONCONTROLSEX InitCtrls;
  InitCtrls.dwSize = sizeof(InitCtrls);
  InitCtrls.dwICC = ICC_WIN95_CLASSES;
  InitCommonControlsEx(&InitCtrls);

  CWinApp::InitInstance();

  AfxEnableControlContainer();

  SetRegistryKey(_T("Local AppWizard-Generated Applications"));

  CQuenvaleDlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();

  // The dialog has ended: leave without the application's message loop.
  return FALSE;
}
