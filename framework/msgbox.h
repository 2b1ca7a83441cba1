// Message boxes of the framework.
#pragma once

#include <windows.h>

// Shows a message box of type nType (a type that names no icon gets the exclamation icon) and
// returns its result. While the program's application object exists, the application shows it:
// owned by the main window, with the application's name as caption. Before that, the system's
// box without owner, with the executable's name as caption.
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);

// Shows one of AfxMessageBox's boxes, whose type already names its icon.
using MessageBoxHandler = int (*)(LPCTSTR lpszText, UINT nType, UINT nIDHelp);
// AfxMessageBox's boxes go to handler from now on; null gives them back to the system's box.
// The application object registers itself here, so that code which shows message boxes (the
// exceptions) links without the application.
void AfxSetMessageBoxHandler(MessageBoxHandler handler);
