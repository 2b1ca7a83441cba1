// Quenvale's application object.
#pragma once

#include <afxwin.h>

class CQuenvaleApp : public CWinApp {
 public:
  CQuenvaleApp();

  // Prepares the common controls and the profile key, then runs the main dialog; FALSE, so
  // that the program ends with the dialog.
  BOOL InitInstance() override;

  DECLARE_MESSAGE_MAP()
};

extern CQuenvaleApp theApp;
