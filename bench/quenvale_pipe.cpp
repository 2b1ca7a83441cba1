// quenvale_pipe SOURCE CANVAS OUT: one press of Compute as a process of its own, for timing
// whole processes against other programs. Reads the two BMP files, dithers the first into
// the second as the command does, and writes the dithered second picture to OUT as a 24-bit
// BMP file: the headers it was read with, then its rows in file order.
// quenvale_pipe --help prints this usage and does nothing else.
#include <cstdio>
#include <cstring>

#include "press.h"

namespace {

const char kUsage[] = "usage: quenvale_pipe SOURCE.bmp CANVAS.bmp OUT.bmp\n";

bool WriteBmp(const CMyDIB& dib, const char* path) {
  const BITMAPINFOHEADER& header = dib.m_pBMI->bmiHeader;
  const uint64_t pixels = uint64_t(DibStride(header)) * uint64_t(header.biHeight);
  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = DWORD(file.bfOffBits + pixels);
  FILE* out = std::fopen(path, "wb");
  if (out == nullptr) return false;
  const bool written = std::fwrite(&file, sizeof file, 1, out) == 1 &&
                       std::fwrite(&header, sizeof header, 1, out) == 1 &&
                       std::fwrite(dib.m_pBits, 1, pixels, out) == pixels;
  return std::fclose(out) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 4) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  bool written = false;
  const bool pressed = press::Press(argv[1], argv[2], nullptr, [&](const CMyDIB& dib) {
    written = WriteBmp(dib, argv[3]);
  });
  if (!pressed || !written) {
    std::fprintf(stderr, "quenvale_pipe: %s\n",
                 pressed ? "cannot write the result" : "cannot work on these files");
    return 1;
  }
  return 0;
}
