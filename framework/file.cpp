/*
 * Wraps a system file handle, turning failed calls into CFileException. Open reports failure by
 * its return value, while the other operations go through ThrowOsError, which adds the path that
 * Open stored. A successful Open sets m_bCloseOnDelete, and Close clears it together with the
 * handle, so the destructor closes only what is still owned.
 */
#include "file.h"

#include <vector>

namespace {

// The first call returns the size with the terminating null, the second the length without it: 9
// and then 8 for /a/b.bmp. If either fails, or the path has outgrown the buffer in between, the
// name is used as given.
std::wstring FullPath(LPCTSTR name) {
  const DWORD size = GetFullPathNameW(name, 0, nullptr, nullptr);
  if (size == 0) return name;
  std::vector<WCHAR> path(size);
  const DWORD written = GetFullPathNameW(name, size, path.data(), nullptr);
  if (written == 0 || written >= size) return name;
  return std::wstring(path.data(), written);
}

}  // namespace

CFile::CFile() : m_hFile(INVALID_HANDLE_VALUE), m_bCloseOnDelete(FALSE) {}

// Calls CloseHandle directly, because Close can raise and a destructor must not.
CFile::~CFile() {
  if (m_hFile != INVALID_HANDLE_VALUE && m_bCloseOnDelete) CloseHandle(m_hFile);
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  m_strFileName = FullPath(lpszFileName);
  // Stays in force when nOpenFlags is not modeRead, so such a call fails without touching the
  // system.
  DWORD error = ERROR_INVALID_PARAMETER;
  if (nOpenFlags == modeRead) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    m_hFile = CreateFileW(lpszFileName, GENERIC_READ, 0, &inherit, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_hFile != INVALID_HANDLE_VALUE) {
      m_bCloseOnDelete = TRUE;
      return TRUE;
    }
    error = GetLastError();
  }
  if (pError != nullptr) {
    pError->m_lOsError = static_cast<LONG>(error);
    pError->m_cause = CFileException::OsErrorToException(pError->m_lOsError);
    pError->m_strFileName = m_strFileName;
  }
  return FALSE;
}

ULONGLONG CFile::GetPosition() const {
  LONG high = 0;
  // 0xFFFFFFFF is also a valid low half of a position, so only the last error tells failure apart;
  // it must be cleared first.
  SetLastError(NO_ERROR);
  const DWORD low = SetFilePointer(m_hFile, 0, &high, FILE_CURRENT);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) ThrowOsError(GetLastError());
  // The cast to DWORD prevents sign extension. High 1 and low 5 give 4294967301.
  return (static_cast<ULONGLONG>(static_cast<DWORD>(high)) << 32) | low;
}

UINT CFile::Read(void* lpBuf, UINT nCount) {
  if (nCount == 0) return 0;
  DWORD read = 0;
  if (!ReadFile(m_hFile, lpBuf, nCount, &read, nullptr)) ThrowOsError(GetLastError());
  return read;
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
  LONG high = static_cast<LONG>(lOff >> 32);
  SetLastError(NO_ERROR);
  const DWORD low = SetFilePointer(m_hFile, static_cast<LONG>(lOff & 0xFFFFFFFF), &high, nFrom);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) ThrowOsError(GetLastError());
  return (static_cast<ULONGLONG>(static_cast<DWORD>(high)) << 32) | low;
}

void CFile::Close() {
  BOOL closed = TRUE;
  if (m_hFile != INVALID_HANDLE_VALUE) closed = CloseHandle(m_hFile);
  // The error is saved and the members reset before raising, so a failed close is not tried again
  // by the destructor.
  const DWORD error = closed ? NO_ERROR : GetLastError();
  m_hFile = INVALID_HANDLE_VALUE;
  m_bCloseOnDelete = FALSE;
  if (!closed) ThrowOsError(error);
}

void CFile::ThrowOsError(DWORD error) const {
  AfxThrowFileException(CFileException::OsErrorToException(static_cast<LONG>(error)),
                        static_cast<LONG>(error), m_strFileName.c_str());
}
