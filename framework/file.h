// CFile: a file of the system, opened by name, read and positioned through its handle.
#pragma once

#include "exceptions.h"

#include <string>

class CFile : public CObject {
 public:
  // Open flags. Only reading is offered: no sharing (other opens fail while this one holds
  // the file), the handle inheritable, the file must exist.
  enum OpenFlags : UINT { modeRead = 0x0000 };
  enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

  // An object that holds no file and closes nothing when deleted.
  CFile();
  // Closes the file if this object opened it; never raises.
  ~CFile() override;

  // Opens lpszFileName as nOpenFlags say. Returns FALSE when the system refuses, filling
  // *pError (cause, system error, full path) when it is given; raises nothing.
  virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
  // The current position; raises CFileException on a system error.
  virtual ULONGLONG GetPosition() const;
  // Reads up to nCount bytes into lpBuf and returns how many came: fewer at the end of the
  // file, 0 at once for nCount 0. Raises CFileException on a system error.
  virtual UINT Read(void* lpBuf, UINT nCount);
  // Moves to lOff from nFrom and returns the new position. A position past the end is no
  // error. Raises CFileException on a system error.
  virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
  // Closes the file; raises CFileException when the system fails to close it.
  virtual void Close();

  // The full path given to Open.
  const std::wstring& GetFilePath() const { return m_strFileName; }

  HANDLE m_hFile;

 private:
  [[noreturn]] void ThrowOsError(DWORD error) const;

  BOOL m_bCloseOnDelete;
  std::wstring m_strFileName;
};
