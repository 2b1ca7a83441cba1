// Message boxes of the framework.
#pragma once

#include <windows.h>

// Shows a message box owned by the application's main window, with the application's name as
// caption; a type that names no icon gets the exclamation icon. Returns the box's result.
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
