#include "exceptions.h"

#include "msgbox.h"

#include <cwchar>
#include <new>

namespace {

// Array new never yields null: running out of memory raises CMemoryException.
void NewHandler() { AfxThrowMemoryException(); }

// The constructor runs during static initialisation, so allocations made before that still fail in
// the standard way.
const struct NewHandlerInstaller {
  NewHandlerInstaller() { std::set_new_handler(NewHandler); }
} newHandlerInstaller;

// Exists before it is needed, so raising it only takes its address.
CMemoryException memoryException;

}  // namespace

CException::CException(BOOL bAutoDelete) : m_bAutoDelete(bAutoDelete) {}

// With m_bAutoDelete set the object must have come from new, and the caller's pointer is dead
// afterwards.
void CException::Delete() {
  if (m_bAutoDelete) delete this;
}

// The base has no text: it empties the buffer and returns FALSE, which sends ReportError to its
// fallbacks.
BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
  if (pnHelpContext != nullptr) *pnHelpContext = 0;
  if (lpszError != nullptr && nMaxError > 0) *lpszError = L'\0';
  return FALSE;
}

BOOL CException::CopyErrorMessage(const std::wstring& text, LPTSTR lpszError, UINT nMaxError,
                                  PUINT pnHelpContext) {
  if (pnHelpContext != nullptr) *pnHelpContext = 0;
  if (lpszError == nullptr || nMaxError == 0) return FALSE;
  const std::size_t n = text.size() < nMaxError - 1 ? text.size() : nMaxError - 1;
  text.copy(lpszError, n);
  lpszError[n] = L'\0';
  return TRUE;
}

int CException::ReportError(UINT nType, UINT nMessageID) const {
  TCHAR text[512];
  if (!GetErrorMessage(text, sizeof text / sizeof text[0])) {
    if (nMessageID == 0 || LoadStringW(nullptr, nMessageID, text, 512) == 0)
      CopyErrorMessage(L"No error message is available.", text, 512, nullptr);
  }
  return AfxMessageBox(text, nType);
}

// FALSE keeps Delete from freeing the static object.
CMemoryException::CMemoryException() : CException(FALSE) {}

BOOL CMemoryException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError,
                                       PUINT pnHelpContext) const {
  return CopyErrorMessage(L"Out of memory.", lpszError, nMaxError, pnHelpContext);
}

CResourceException::CResourceException() : CException(TRUE) {}

BOOL CResourceException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError,
                                         PUINT pnHelpContext) const {
  return CopyErrorMessage(L"A required resource was unavailable.", lpszError, nMaxError,
                          pnHelpContext);
}

// A null name is stored as an empty string, since std::wstring must not be built from null;
// GetErrorMessage later words it as "an unnamed file".
CFileException::CFileException(int cause, LONG lOsError, LPCTSTR lpszFileName)
    : m_cause(cause), m_lOsError(lOsError),
      m_strFileName(lpszFileName != nullptr ? lpszFileName : L"") {}

// Several codes may share a cause: 5 and 19 both give accessDenied, 39 and 112 both give diskFull.
// Codes not listed, such as 87, give genericException.
int CFileException::OsErrorToException(LONG lOsError) {
  switch (lOsError) {
    case NO_ERROR: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND: return badPath;
    case 4 /* ERROR_TOO_MANY_OPEN_FILES */: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case 16 /* ERROR_CURRENT_DIRECTORY */: return removeCurrentDir;
    case 19 /* ERROR_WRITE_PROTECT */: return accessDenied;
    case 23 /* ERROR_CRC */: return hardIO;
    case 32 /* ERROR_SHARING_VIOLATION */: return sharingViolation;
    case 33 /* ERROR_LOCK_VIOLATION */: return lockViolation;
    case 38 /* ERROR_HANDLE_EOF */: return endOfFile;
    case 39 /* ERROR_HANDLE_DISK_FULL */: return diskFull;
    case 112 /* ERROR_DISK_FULL */: return diskFull;
    case ERROR_NEGATIVE_SEEK: return badSeek;
    default: return genericException;
  }
}

BOOL CFileException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError,
                                     PUINT pnHelpContext) const {
  static const wchar_t* const kCauses[] = {
      L"No error occurred while accessing %s.",
      L"An unexpected error occurred while accessing %s.",
      L"%s was not found.",
      L"%s contains an invalid path.",
      L"%s could not be opened because too many files are open.",
      L"Access to %s was denied.",
      L"An invalid file handle was associated with %s.",
      L"%s could not be removed because it is the current directory.",
      L"%s could not be created because the directory is full.",
      L"A seek failed on %s.",
      L"A hardware I/O error was reported while accessing %s.",
      L"A sharing violation occurred while accessing %s.",
      L"A locking violation occurred while accessing %s.",
      L"The disk is full while accessing %s.",
      L"An attempt was made to access %s past its end.",
  };
  const int count = static_cast<int>(sizeof kCauses / sizeof kCauses[0]);
  const wchar_t* format = kCauses[m_cause >= 0 && m_cause < count ? m_cause : genericException];
  const std::wstring name = m_strFileName.empty() ? L"an unnamed file" : m_strFileName;
  std::wstring text(format);
  text.replace(text.find(L"%s"), 2, name);
  if (m_lOsError != -1 && m_lOsError != NO_ERROR)
    text += L" (system error " + std::to_wstring(m_lOsError) + L")";
  return CopyErrorMessage(text, lpszError, nMaxError, pnHelpContext);
}

void AfxThrowMemoryException() { throw &memoryException; }

void AfxThrowResourceException() { throw new CResourceException(); }

void AfxThrowFileException(int cause, LONG lOsError, LPCTSTR lpszFileName) {
  throw new CFileException(cause, lOsError, lpszFileName);
}
