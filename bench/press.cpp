/*
 * Paints repeatable test pictures and runs the dither sequence on two files with a clock reading
 * before each stage. MakeBmp has Paint compute each pixel from its position and the size alone, so
 * equal arguments give equal bytes on every run. Press opens, reads and checks both files before
 * it works on the pixels, then greys and dithers between the two row copies. A stage's duration is
 * the difference of two neighbouring stamps.
 */
#include "press.h"

#include <algorithm>
#include <fstream>
#include <memory>

#ifdef _WIN32
#include <windows.h>
#else
#include <chrono>
#endif

#include "bmpfixture.h"
#include "greydither.h"
#include "thresholds.h"

namespace press {

namespace {

// An integer hash, for the grain.
uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  return x ^ (x >> 16);
}

uint8_t Clamp(int v) { return static_cast<uint8_t>(std::min(255, std::max(0, v))); }

// Pixel (x, row) in file order, blue first.
void Paint(Picture picture, int size, int x, int row, uint8_t* p) {
  const int kind = picture == Picture::kCanvas ? 1 : 0;
  // The low five bits give 0 to 31, so grain runs from -16 to 15. Colour and grey pictures share
  // kind 0 and therefore the same grain; the canvas adds 977 to the hash input.
  const int grain = int(Hash(uint32_t(row) * 40503u + uint32_t(x) + 977u * kind) & 31) - 16;
  if (picture == Picture::kCanvas) {
    p[0] = p[1] = p[2] = Clamp(128 + grain);
    return;
  }
  // u and v map the picture onto a 256 x 256 grid, so gradients and disc scale with the size: at
  // 512, x = 192 gives u = 96, the disc's centre column.
  const int u = x * 256 / size, v = row * 256 / size;
  const int dx = u - 96, dy = v - 160;
  const int disc = dx * dx + dy * dy < 2500 ? 60 : 0;
  p[0] = Clamp(255 - u + grain);
  p[1] = Clamp((u + v) / 2 + disc + grain);
  p[2] = Clamp(v + grain / 2);
  if (picture == Picture::kGrey)
    p[0] = p[1] = p[2] = uint8_t((299 * p[2] + 587 * p[1] + 114 * p[0]) / 1000);
}

bool Open(CFile* file, const std::filesystem::path& path) {
  return file->Open(path.wstring().c_str(), CFile::modeRead) == TRUE;
}

}  // namespace

const char* const kStageNames[kStageCount] = {
    "open both files",
    "read the first (allocates its blocks)",
    "read the second (allocates its blocks)",
    "rows in, both",
    "grey",
    "dither",
    "rows back, both",
    "delete both objects, close both files",
};

std::vector<uint8_t> MakeBmp(Picture picture, int size) {
  fixture::Bmp bmp;
  bmp.width = bmp.height = size;
  const uint32_t stride = fixture::Stride(24, size);
  bmp.pixels.resize(std::size_t(stride) * std::size_t(size));
  for (int row = 0; row < size; ++row)
    for (int x = 0; x < size; ++x)
      Paint(picture, size, x, row, &bmp.pixels[std::size_t(row) * stride + 3 * std::size_t(x)]);
  return fixture::Encode(bmp);
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

double Now() {
#ifdef _WIN32
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return double(f.QuadPart);
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) / frequency;
#else
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
#endif
}

bool Press(const std::filesystem::path& source, const std::filesystem::path& canvas,
           Stamps* stamps, const std::function<void(const CMyDIB&)>& result) {
  auto stamp = [stamps](Stage stage) {
    if (stamps != nullptr) stamps->at[stage] = Now();
  };
  stamp(kOpen);
  std::unique_ptr<CFile> pFile1(new CFile());
  std::unique_ptr<CFile> pFile2(new CFile());
  if (!Open(pFile1.get(), source) || !Open(pFile2.get(), canvas)) return false;

  stamp(kReadFirst);
  std::unique_ptr<CMyDIB> pDIB1(new CMyDIB());
  std::unique_ptr<CMyDIB> pDIB2(new CMyDIB());
  const BOOL bRead1 = pDIB1->Read(pFile1.get());
  stamp(kReadSecond);
  const BOOL bRead2 = pDIB2->Read(pFile2.get());
  // Both reads run even if the first failed; this one test guards all the work below. An early
  // return leaves the later stamps unwritten, so they are complete only when Press succeeds.
  if (!bRead1 || !bRead2 || !CanCompute(*pDIB1, *pDIB2)) return false;

  stamp(kRowsIn);
  pDIB1->CopyRows(1);
  pDIB2->CopyRows(1);
  stamp(kGrey);
  ConvertToGrey(pDIB1.get());
  stamp(kDither);
  DitherWithMatrix(pDIB1.get(), pDIB2.get(), kThresholds);
  stamp(kRowsBack);
  pDIB1->CopyRows(2);
  pDIB2->CopyRows(2);
  if (result) result(*pDIB2);

  stamp(kRelease);
  // Released by hand, not at the end of the scope, so that freeing and closing fall before the
  // last stamp.
  pDIB1.reset();
  pDIB2.reset();
  pFile1->Close();
  pFile2->Close();
  pFile1.reset();
  pFile2.reset();
  stamp(kStageCount);
  return true;
}

}  // namespace press
