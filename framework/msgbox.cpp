/*
 * Sends each message box to the registered handler, or to the system when none is set.
 */
#include "msgbox.h"

#include "modulefile.h"

namespace {

MessageBoxHandler messageBoxHandler = nullptr;

}  // namespace

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT nIDHelp) {
  // Done first, so both ways of showing the box get an icon.
  if ((nType & MB_ICONMASK) == 0) nType |= MB_ICONEXCLAMATION;
  if (messageBoxHandler != nullptr) return messageBoxHandler(lpszText, nType, nIDHelp);
  return MessageBoxW(nullptr, lpszText, FileTitle(ModuleFilePath(nullptr)).c_str(), nType);
}

void AfxSetMessageBoxHandler(MessageBoxHandler handler) { messageBoxHandler = handler; }
