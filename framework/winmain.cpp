// The program's entry point is the framework's: programs define none of their own.
#include "app.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR, int nCmdShow) {
  // The command line after the program's name, which may be quoted.
  LPWSTR cmdLine = GetCommandLineW();
  bool quoted = false;
  while (*cmdLine != L'\0' && (quoted || (*cmdLine != L' ' && *cmdLine != L'\t'))) {
    if (*cmdLine == L'"') quoted = !quoted;
    ++cmdLine;
  }
  while (*cmdLine == L' ' || *cmdLine == L'\t') ++cmdLine;
  return AfxWinMain(hInstance, hPrevInstance, cmdLine, nCmdShow);
}
