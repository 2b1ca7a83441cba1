// The file of one of the program's modules, and the names that the framework takes from it.
#pragma once

#include <windows.h>

#include <string>

// The full path of module's file (null: the executable's); empty when the system gives none.
std::wstring ModuleFilePath(HMODULE module);
// The file name of path without its extension: "C:\Apps\Quenvale.exe" gives "Quenvale".
std::wstring FileTitle(const std::wstring& path);
// path without the extension of its file name: "C:\Apps\Quenvale.exe" gives "C:\Apps\Quenvale".
std::wstring WithoutExtension(const std::wstring& path);
