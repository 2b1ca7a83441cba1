// Helper of the end-to-end test, run under Wine beside a running Quenvale: prints where the
// dialog's right frame lies on the screen and writes, as a 24-bit BMP of that size, what GDI
// draws there from .\QV_01.bmp and .\QV_02.bmp with the Compute command's numbers. Pixels
// that GDI leaves alone keep the colour kUndrawn.
#include <cstdio>
#include <cstring>
#include <vector>

#include "greydither.h"
#include "mydib.h"
#include "resource.h"

namespace {

const BYTE kUndrawn[3] = {0xFF, 0x00, 0xFF};  // magenta, as B, G, R

bool ReadPicture(LPCTSTR name, CMyDIB* dib) {
  CFile file;
  return file.Open(name, CFile::modeRead) && dib->Read(&file);
}

// The second picture as Compute leaves it: the first one's dither over its own pixels.
bool ExpectedResult(CMyDIB* source, CMyDIB* result) {
  if (!ReadPicture(L".\\QV_01.bmp", source) || !ReadPicture(L".\\QV_02.bmp", result)) return false;
  const int matrix[3][3] = {{28, 255, 57}, {142, 113, 227}, {170, 198, 85}};
  source->CopyRows(1);
  result->CopyRows(1);
  ConvertToGrey(source);
  DitherWithMatrix(source, result, matrix);
  result->CopyRows(2);
  return true;
}

bool WriteBmp(const wchar_t* name, int width, int height, const std::vector<BYTE>& rows) {
  BITMAPFILEHEADER bfh = {};
  BITMAPINFOHEADER bih = {};
  bih.biSize = sizeof bih;
  bih.biWidth = width;
  bih.biHeight = height;
  bih.biPlanes = 1;
  bih.biBitCount = 24;
  bfh.bfType = 0x4D42;
  bfh.bfOffBits = sizeof bfh + sizeof bih;
  bfh.bfSize = bfh.bfOffBits + static_cast<DWORD>(rows.size());
  FILE* out = _wfopen(name, L"wb");
  if (out == nullptr) return false;
  fwrite(&bfh, sizeof bfh, 1, out);
  fwrite(&bih, sizeof bih, 1, out);
  fwrite(rows.data(), 1, rows.size(), out);
  return fclose(out) == 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    fwprintf(stderr, L"usage: expected_frame OUTPUT.bmp\n");
    return 2;
  }
  HWND dialog = FindWindowW(nullptr, L"Quenvale");
  HWND frame = dialog != nullptr ? GetDlgItem(dialog, IDC_RESULT_FRAME) : nullptr;
  if (frame == nullptr) {
    fwprintf(stderr, L"expected_frame: no Quenvale dialog with its right frame\n");
    return 1;
  }
  RECT client;
  GetClientRect(frame, &client);
  POINT origin = {0, 0};
  ClientToScreen(frame, &origin);

  CMyDIB source, result;
  if (!ExpectedResult(&source, &result)) {
    fwprintf(stderr, L"expected_frame: the pictures could not be read\n");
    return 1;
  }
  const int width = client.right, height = client.bottom;
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof info.bmiHeader, width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  BYTE* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits),
                                    nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const std::size_t stride = (width * 3 + 3) / 4 * 4;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) std::memcpy(bits + y * stride + 3 * x, kUndrawn, 3);
  StretchDIBits(dc, 1, 1, 512, 512, 1, 1, 512, 512, result.m_pBits, result.m_pBMI,
                DIB_RGB_COLORS, SRCCOPY);
  GdiFlush();
  const std::vector<BYTE> rows(bits, bits + stride * height);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  if (!WriteBmp(argv[1], width, height, rows)) return 1;
  printf("%ld %ld %d %d\n", origin.x, origin.y, width, height);
  return 0;
}
