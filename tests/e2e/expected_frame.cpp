// Helper of the end-to-end test, run under Wine beside a running Quenvale: for each of the
// dialog's two frames it prints where the frame lies on the screen and writes, as a 24-bit BMP
// of the frame's size, what GDI draws there with the Compute command's numbers: the first
// picture as stored into the left frame, the dither of its grey values over the second
// picture into the right one. Pixels that GDI leaves alone keep the colour kUndrawn.
// The pictures are read and worked out here, by this file's own code, not the program's.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "resource.h"
#include "thresholds.h"

namespace {

const BYTE kUndrawn[3] = {0xFF, 0x00, 0xFF};  // magenta, as B, G, R

// A 24-bit bottom-up BMP file: its information header and its pixels, bottom row first.
struct Picture {
  BITMAPINFOHEADER header;
  std::size_t stride;
  std::vector<BYTE> pixels;

  BYTE* At(int x, int topDownRow) {
    return &pixels[stride * (header.biHeight - 1 - topDownRow) + 3 * std::size_t(x)];
  }
};

bool Load(const wchar_t* name, Picture* picture) {
  FILE* in = _wfopen(name, L"rb");
  if (in == nullptr) return false;
  std::vector<BYTE> file;
  BYTE chunk[65536];
  for (std::size_t n; (n = fread(chunk, 1, sizeof chunk, in)) > 0;)
    file.insert(file.end(), chunk, chunk + n);
  fclose(in);
  if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') return false;
  DWORD offBits;
  std::memcpy(&offBits, &file[10], 4);
  std::memcpy(&picture->header, &file[14], 40);
  const BITMAPINFOHEADER& h = picture->header;
  if (h.biBitCount != 24 || h.biWidth <= 0 || h.biHeight <= 0) return false;
  picture->stride = (3 * std::size_t(h.biWidth) + 3) / 4 * 4;
  const std::size_t size = picture->stride * h.biHeight;
  if (offBits > file.size() || file.size() - offBits < size) return false;
  picture->pixels.assign(file.begin() + offBits, file.begin() + offBits + size);
  return true;
}

// 0.299 R, plus 0.587 G, plus 0.114 B, each step rounded to double, truncated.
int Grey(const BYTE* bgr) {
  double grey = 0.299 * bgr[2];
  grey = grey + 0.587 * bgr[1];
  grey = grey + 0.114 * bgr[0];
  return static_cast<int>(grey);
}

// 3 x 3 blocks from the top-left corner, origins while below the side less 3: each pixel of
// a block turns white where its grey value exceeds the matrix's cell, black elsewhere.
void Dither(Picture& source, Picture* canvas) {
  const int width = source.header.biWidth, height = source.header.biHeight;
  for (int y = 0; y < height - 3; y += 3)
    for (int x = 0; x < width - 3; x += 3)
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          const BYTE value = Grey(source.At(x + j, y + i)) > kThresholds[i][j] ? 255 : 0;
          std::memset(canvas->At(x + j, y + i), value, 3);
        }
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

// Writes what GDI draws of picture into a frame of the dialog, over kUndrawn, to output, and
// prints the frame's place on the screen: x, y, width, height.
bool DrawFrame(HWND dialog, int id, Picture& picture, const wchar_t* output) {
  HWND frame = GetDlgItem(dialog, id);
  if (frame == nullptr) return false;
  RECT client;
  GetClientRect(frame, &client);
  POINT origin = {0, 0};
  ClientToScreen(frame, &origin);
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
  StretchDIBits(dc, 1, 1, 512, 512, 1, 1, 512, 512, picture.pixels.data(),
                reinterpret_cast<const BITMAPINFO*>(&picture.header), DIB_RGB_COLORS, SRCCOPY);
  GdiFlush();
  const std::vector<BYTE> rows(bits, bits + stride * height);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  if (!WriteBmp(output, width, height, rows)) return false;
  printf("%ld %ld %d %d\n", origin.x, origin.y, width, height);
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    fwprintf(stderr, L"usage: expected_frame LEFT.bmp RIGHT.bmp\n");
    return 2;
  }
  HWND dialog = FindWindowW(nullptr, L"Quenvale");
  if (dialog == nullptr) {
    fwprintf(stderr, L"expected_frame: no Quenvale dialog\n");
    return 1;
  }
  Picture source, canvas;
  if (!Load(L".\\QV_01.bmp", &source) || !Load(L".\\QV_02.bmp", &canvas) ||
      canvas.header.biWidth != source.header.biWidth ||
      canvas.header.biHeight != source.header.biHeight) {
    fwprintf(stderr, L"expected_frame: the pictures could not be read\n");
    return 1;
  }
  if (!DrawFrame(dialog, IDC_SOURCE_FRAME, source, argv[1])) return 1;
  Dither(source, &canvas);
  if (!DrawFrame(dialog, IDC_RESULT_FRAME, canvas, argv[2])) return 1;
  return 0;
}
