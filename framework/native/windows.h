// The part of the Win32 API that the image code and its framework pieces use, for the native
// build on Linux: the types and structures as Windows lays them out, files over POSIX, a
// message box written to the error stream, and a StretchDIBits that records its call instead
// of drawing (there is no GDI here).
#pragma once

#include <cstddef>
#include <cstdint>

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef unsigned int UINT;
typedef UINT* PUINT;
typedef wchar_t WCHAR;
typedef WCHAR TCHAR;
typedef TCHAR* LPTSTR;
typedef const TCHAR* LPCTSTR;
typedef const WCHAR* LPCWSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef void* HANDLE;
typedef void* HMODULE;
typedef struct NativeDC* HDC;
typedef struct NativeIcon* HICON;

#define TRUE 1
#define FALSE 0
#define _T(x) L##x
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
#define INVALID_SET_FILE_POINTER (static_cast<DWORD>(-1))
#define NO_ERROR 0
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_INVALID_PARAMETER 87
#define ERROR_NEGATIVE_SEEK 131
#define GENERIC_READ 0x80000000u
#define OPEN_EXISTING 3
#define FILE_ATTRIBUTE_NORMAL 0x80
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define MAX_PATH 260
#define MB_OK 0x0u
#define MB_ICONMASK 0xF0u
#define MB_ICONSTOP 0x10u
#define MB_ICONEXCLAMATION 0x30u
#define MB_SYSTEMMODAL 0x1000u
#define IDOK 1
#define BI_RGB 0
#define DIB_RGB_COLORS 0
#define SRCCOPY 0x00CC0020u

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};

#pragma pack(push, 2)
// Packing to 2 puts bfSize at offset 2, right behind bfType. Natural alignment would move it to 4
// and make the structure 16 bytes instead of 14.
struct BITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};
#pragma pack(pop)

// A positive biHeight means that the rows are stored bottom-up, a negative one top-down.
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};

// Blue comes first in memory, the reverse of the usual RGB order.
struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

// bmiColors marks where the colour table starts; a longer table runs on past the one declared
// element, so sizeof does not give the full size.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

// Stops the build if packing or a type's width changes the layout of the two headers.
static_assert(sizeof(BITMAPFILEHEADER) == 14 && sizeof(BITMAPINFOHEADER) == 40);

DWORD GetLastError();
void SetLastError(DWORD code);
HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                   DWORD creation, DWORD flags, HANDLE templateFile);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, DWORD* read, void* overlapped);
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);
BOOL CloseHandle(HANDLE handle);
DWORD GetFullPathNameW(LPCWSTR name, DWORD size, WCHAR* buffer, WCHAR** filePart);
// The running program's path (any module: there is only the one here).
DWORD GetModuleFileNameW(HMODULE module, WCHAR* buffer, DWORD size);
int MessageBoxW(void* owner, LPCWSTR text, LPCWSTR caption, UINT type);

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc,
                  int ySrc, int srcWidth, int srcHeight, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop);

// What the native StretchDIBits received last, and what it answers; for tests.
struct NativeStretchCall {
  int calls;
  HDC dc;
  // In parameter order: destination x, y, width and height, then the same four for the source.
  int args[8];
  // Borrowed like info, never copied or freed here.
  const void* bits;
  const BITMAPINFO* info;
  UINT usage;
  DWORD rop;
  // Set before the call; StretchDIBits returns it without changing it.
  int result;
};
extern NativeStretchCall g_nativeStretch;

int LoadStringW(void* instance, UINT id, WCHAR* buffer, int size);
