// The native build has no windows: a message box is written to the error stream.
#include "../msgbox.h"

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT) {
  return MessageBoxW(nullptr, lpszText, L"Quenvale", nType);
}
