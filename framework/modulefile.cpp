/*
 * Asks the system for a module's path with a growing buffer, and takes names out of paths by text
 * search alone, without looking at the file.
 */
#include "modulefile.h"

#include <vector>

namespace {

std::size_t FileNameStart(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? 0 : slash + 1;
}

// Where the extension of path's file name begins: its last dot, or the end when it has none.
std::size_t ExtensionStart(const std::wstring& path) {
  const std::size_t dot = path.find_last_of(L'.');
  // In "C:\v1.2\tool" the last dot is at 5 but the name starts at 8, so there is no extension.
  return dot == std::wstring::npos || dot < FileNameStart(path) ? path.size() : dot;
}

}  // namespace

std::wstring ModuleFilePath(HMODULE module) {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return std::wstring();
    // A result equal to the size means the path was cut: 260 then grows to 520.
    if (n < path.size()) return std::wstring(path.data(), n);
    path.resize(path.size() * 2);
  }
}

std::wstring FileTitle(const std::wstring& path) {
  const std::size_t start = FileNameStart(path);
  return path.substr(start, ExtensionStart(path) - start);
}

std::wstring WithoutExtension(const std::wstring& path) {
  return path.substr(0, ExtensionStart(path));
}
