// The framework's exceptions. They are raised as pointers (throw new CFileException(...)) and
// their catcher ends them with Delete.
#pragma once

#include "object.h"

#include <string>

class CException : public CObject {
 public:
  explicit CException(BOOL bAutoDelete = TRUE);

  // Ends a caught exception: deletes it unless it is a static object.
  void Delete();
  // Copies the exception's text into lpszError (at most nMaxError characters with the
  // terminating null); FALSE when there is none.
  virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError,
                               PUINT pnHelpContext = nullptr) const;
  // Shows the exception's text in a message box of type nType (nMessageID's text when the
  // exception has none); returns the box's result.
  virtual int ReportError(UINT nType = MB_OK, UINT nMessageID = 0) const;

 protected:
  // GetErrorMessage for an exception with a text of its own: text, cut to fit, into lpszError,
  // and no help context.
  static BOOL CopyErrorMessage(const std::wstring& text, LPTSTR lpszError, UINT nMaxError,
                               PUINT pnHelpContext);

  BOOL m_bAutoDelete;
};

// Memory ran out. There is one static object of it: raising it must not need memory.
class CMemoryException : public CException {
 public:
  CMemoryException();
  BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError,
                       PUINT pnHelpContext = nullptr) const override;
};

// A resource that the system could not supply, such as a device context.
class CResourceException : public CException {
 public:
  CResourceException();
  BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError,
                       PUINT pnHelpContext = nullptr) const override;
};

// A file operation failed: the cause, the system's error code and the file's name.
class CFileException : public CException {
 public:
  enum {
    none,
    genericException,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile
  };

  explicit CFileException(int cause = none, LONG lOsError = -1, LPCTSTR lpszFileName = nullptr);

  // The cause that matches a system error code.
  static int OsErrorToException(LONG lOsError);

  BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError,
                       PUINT pnHelpContext = nullptr) const override;

  int m_cause;
  LONG m_lOsError;
  std::wstring m_strFileName;
};

// Raise the framework's exceptions.
[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowResourceException();
[[noreturn]] void AfxThrowFileException(int cause, LONG lOsError = -1,
                                        LPCTSTR lpszFileName = nullptr);
