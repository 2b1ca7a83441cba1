// Native stand-ins for the Win32 calls in windows.h beside this file.
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

NativeStretchCall g_nativeStretch = {};

namespace {

// Calls that succeed leave this value alone, so it tells something only right after a failure or
// after SetLastError.
thread_local DWORD lastError = NO_ERROR;

DWORD FromErrno(int e) {
  switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES: case EPERM: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    // lseek answers EINVAL when the new position would lie before the start of the file.
    case EINVAL: return ERROR_NEGATIVE_SEEK;
    default: return 31;  // ERROR_GEN_FAILURE
  }
}

std::string Narrow(LPCWSTR name) {
  std::string out;
  for (; *name != L'\0'; ++name) {
    char bytes[MB_LEN_MAX];
    const std::size_t n = std::wctomb(bytes, *name == L'\\' ? L'/' : *name);
    if (n != static_cast<std::size_t>(-1)) out.append(bytes, n);
  }
  return out;
}

// The handle is the descriptor itself stored as a pointer value: descriptor 3 is handle 3. No
// memory stands behind it, so it must not be dereferenced.
int Fd(HANDLE h) { return static_cast<int>(reinterpret_cast<intptr_t>(h)); }

}  // namespace

DWORD GetLastError() { return lastError; }

void SetLastError(DWORD code) { lastError = code; }

HANDLE CreateFileW(LPCWSTR name, DWORD, DWORD, SECURITY_ATTRIBUTES*, DWORD, DWORD, HANDLE) {
  const int fd = open(Narrow(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    lastError = FromErrno(errno);
    return INVALID_HANDLE_VALUE;
  }
  return reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd));
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, DWORD* read, void*) {
  DWORD total = 0;
  // One read may bring fewer bytes than asked for, so the loop goes on until count is reached or
  // the file ends.
  while (total < count) {
    const ssize_t n = ::read(Fd(file), static_cast<char*>(buffer) + total, count - total);
    // A signal interrupted the read before any byte came; the same read is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      lastError = FromErrno(errno);
      *read = total;
      return FALSE;
    }
    // The end of the file is a success: the caller sees it by *read being smaller than count.
    if (n == 0) break;
    total += static_cast<DWORD>(n);
  }
  *read = total;
  return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method) {
  // Both halves go through uint32_t, because a sign-extended low half would overwrite the high
  // one. High 1 with distance 0 gives 4294967296; high -1 with distance -1 gives -1. Without a
  // high half, distance itself is the signed offset.
  const uint64_t high = distanceHigh != nullptr ? static_cast<uint32_t>(*distanceHigh) : 0;
  const int64_t offset = distanceHigh != nullptr
                             ? static_cast<int64_t>(high << 32 | static_cast<uint32_t>(distance))
                             : distance;
  const int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : SEEK_END;
  const off_t pos = lseek(Fd(file), offset, whence);
  if (pos < 0) {
    lastError = FromErrno(errno);
    // Position 4294967295 has this same value as its low half. A caller that passes distanceHigh
    // can tell the two apart only by clearing the last error before the call.
    return INVALID_SET_FILE_POINTER;
  }
  if (distanceHigh != nullptr) *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(pos) >> 32);
  return static_cast<DWORD>(pos);
}

BOOL CloseHandle(HANDLE handle) {
  if (close(Fd(handle)) != 0) {
    lastError = FromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

DWORD GetFullPathNameW(LPCWSTR name, DWORD size, WCHAR* buffer, WCHAR**) {
  std::wstring path(name);
  if (path.empty() || path[0] != L'/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) return 0;
    std::wstring dir;
    for (const char* c = cwd; *c != '\0'; ++c) dir += static_cast<unsigned char>(*c);
    path = dir + L"/" + path;
  }
  // The result has two meanings. For the four characters of "/a/b", size 4 returns 5, the room
  // needed with the terminator, and writes nothing; size 5 fills the buffer and returns 4, the
  // length without it.
  if (size <= path.size()) return static_cast<DWORD>(path.size() + 1);
  path.copy(buffer, path.size());
  buffer[path.size()] = L'\0';
  return static_cast<DWORD>(path.size());
}

DWORD GetModuleFileNameW(HMODULE, WCHAR* buffer, DWORD size) {
  char path[PATH_MAX];
  // readlink writes no terminator, so n alone says where the path ends.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
  if (n <= 0 || size == 0) return 0;
  // Cut to the buffer with its terminator, as Windows does; the result is then size.
  const DWORD kept = static_cast<DWORD>(n) < size ? static_cast<DWORD>(n) : size - 1;
  for (DWORD i = 0; i < kept; ++i) buffer[i] = static_cast<unsigned char>(path[i]);
  buffer[kept] = L'\0';
  // A path of 10 characters returns 10 for size 11, but for size 10 it keeps 9 and returns 10,
  // which makes ModuleFilePath double its buffer.
  return static_cast<DWORD>(n) < size ? kept : size;
}

int LoadStringW(void*, UINT, WCHAR*, int) { return 0; }

int MessageBoxW(void*, LPCWSTR text, LPCWSTR caption, UINT) {
  std::fprintf(stderr, "[message box] %ls: %ls\n", caption, text);
  return IDOK;
}

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc,
                  int ySrc, int srcWidth, int srcHeight, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop) {
  g_nativeStretch.calls++;
  g_nativeStretch.dc = dc;
  const int args[8] = {xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight};
  std::memcpy(g_nativeStretch.args, args, sizeof args);
  // Only the pointers are kept, so bits and info can be followed only while the caller's memory
  // lives.
  g_nativeStretch.bits = bits;
  g_nativeStretch.info = info;
  g_nativeStretch.usage = usage;
  g_nativeStretch.rop = rop;
  return g_nativeStretch.result;
}
