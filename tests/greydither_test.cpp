// The two pixel steps: grey conversion in place and the 3 x 3 threshold dither into a second
// picture, on working copies built directly or read from BMP files.
#include <gtest/gtest.h>

#include "bmpfixture.h"
#include "greydither.h"
#include "mydib.h"
#include "thresholds.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using fixture::Bytes;

const uint8_t kMarker = 0xEE;

// A picture whose blocks the test fills itself: a 40-byte header, and two pixel blocks of
// exactly stride x height bytes (so that the sanitizers see any access past them), the working
// copy set to `work` and the rest of it to kMarker.
std::unique_ptr<CMyDIB> MakeDib(int32_t width, int32_t height, const Bytes& work = {},
                                uint16_t bitCount = 24) {
  auto dib = std::make_unique<CMyDIB>();
  BYTE* header = new BYTE[sizeof(BITMAPINFOHEADER)]();
  dib->m_pBMI = reinterpret_cast<BITMAPINFO*>(header);
  BITMAPINFOHEADER& h = dib->m_pBMI->bmiHeader;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = bitCount;
  const std::size_t size = width > 0 && height > 0
                               ? std::size_t(fixture::Stride(bitCount, width)) * height
                               : 0;
  dib->m_pBits = new BYTE[size]();
  dib->m_pWorkBits = new BYTE[size];
  std::fill(dib->m_pWorkBits, dib->m_pWorkBits + size, kMarker);
  std::copy(work.begin(), work.begin() + std::min(work.size(), size), dib->m_pWorkBits);
  return dib;
}

std::size_t BlockSize(const CMyDIB& dib) {
  const BITMAPINFOHEADER& h = dib.m_pBMI->bmiHeader;
  if (h.biWidth <= 0 || h.biHeight <= 0) return 0;
  return std::size_t(fixture::Stride(h.biBitCount, h.biWidth)) * h.biHeight;
}

Bytes Work(const CMyDIB& dib) { return Bytes(dib.m_pWorkBits, dib.m_pWorkBits + BlockSize(dib)); }

// A working copy of width x height pixels, each (b, g, r).
Bytes Uniform(int width, int height, uint8_t b, uint8_t g, uint8_t r) {
  Bytes work;
  for (int i = 0; i < width * height; ++i) work.insert(work.end(), {b, g, r});
  return work;
}

Bytes Random(std::size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

// The steps written out plainly, loop by loop and index by index as the Compute command has
// them, to compare the real ones with.
void GreyReference(BYTE* work, int width, int height) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int i = 3 * x + 3 * (y * width);
      double grey = 0.299 * work[i + 2] + 0.587 * work[i + 1];
      grey = grey + 0.114 * work[i];
      const int n = static_cast<int>(grey);
      work[i] = work[i + 1] = work[i + 2] = static_cast<BYTE>(n);
    }
  }
}

void DitherReference(const BYTE* grey, BYTE* out, int width, int height, const int m[3][3]) {
  for (int y = 0; y < height - 3; y += 3) {
    for (int x = 0; x < width - 3; x += 3) {
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
          const int at = 3 * (x + j) + 3 * (y + i) * width;
          const int v = grey[at];
          const int o = v > m[i][j] ? 255 : 0;
          out[at] = out[at + 1] = out[at + 2] = static_cast<BYTE>(o);
        }
      }
    }
  }
}

// Reads a 24-bit BMP file of the fixture's making and copies its rows in, as the Compute
// command prepares its pictures.
class FilePicture {
 public:
  FilePicture(int width, int height, const Bytes& filePixels = {}) {
    fixture::Bmp bmp;
    bmp.width = width;
    bmp.height = height;
    bmp.pixels = filePixels;
    EXPECT_TRUE(fixture::ReadPicture(dir_, bmp, &dib));
    dib.CopyRows(1);
  }
  CMyDIB dib;

 private:
  fixture::ScratchDir dir_;
};

// --- Grey ----------------------------------------------------------------------------------

TEST(Grey, SinglePixels) {
  struct Case {
    const char* name;
    uint8_t b, g, r, grey;
  };
  const Case cases[] = {
      {"black", 0, 0, 0, 0},          {"white", 255, 255, 255, 255},
      {"pure red", 0, 0, 255, 76},    {"pure green", 0, 255, 0, 149},
      {"pure blue", 255, 0, 0, 29},   {"yellow", 0, 255, 255, 225},
      {"cyan", 255, 255, 0, 178},     {"magenta", 255, 0, 255, 105},
      {"grey 1", 1, 1, 1, 0},         {"grey 2", 2, 2, 2, 1},
      {"grey 3", 3, 3, 3, 3},         {"grey 127", 127, 127, 127, 126},
      {"grey 128", 128, 128, 128, 127}, {"grey 254", 254, 254, 254, 253},
  };
  // All in one row, and each alone in a 1 x 1 picture.
  const int n = static_cast<int>(std::size(cases));
  Bytes row;
  for (const Case& c : cases) row.insert(row.end(), {c.b, c.g, c.r});
  auto dib = MakeDib(n, 1, row);
  ConvertToGrey(dib.get());
  for (int i = 0; i < n; ++i) {
    const Case& c = cases[i];
    auto single = MakeDib(1, 1, {c.b, c.g, c.r});
    ConvertToGrey(single.get());
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(c.grey, dib->m_pWorkBits[3 * i + k]) << c.name << ", byte " << k << " in a row";
      EXPECT_EQ(c.grey, single->m_pWorkBits[k]) << c.name << ", byte " << k << " alone";
    }
  }
}

TEST(Grey, ExactlySixtyFiveGreyLevelsComeOutOneLower) {
  Bytes work;
  for (int v = 0; v < 256; ++v) work.insert(work.end(), {uint8_t(v), uint8_t(v), uint8_t(v)});
  auto dib = MakeDib(16, 16, work);
  ConvertToGrey(dib.get());
  std::set<int> lower;
  for (int v = 0; v < 256; ++v) {
    const int out = dib->m_pWorkBits[3 * v];
    ASSERT_TRUE(out == v || out == v - 1) << "grey " << v << " gave " << out;
    EXPECT_EQ(out, dib->m_pWorkBits[3 * v + 1]);
    EXPECT_EQ(out, dib->m_pWorkBits[3 * v + 2]);
    if (out == v - 1) lower.insert(v);
  }
  EXPECT_EQ(65u, lower.size());
  for (int v : {1, 2, 4, 8, 127, 128, 254}) EXPECT_EQ(1u, lower.count(v)) << "grey " << v;
  for (int v : {0, 3, 255}) EXPECT_EQ(0u, lower.count(v)) << "grey " << v;
}

// Random pixels at many widths, odd ones and those whose rows fill the block (no slack, so that
// the sanitizers see a read past the working copy): the whole block as the plain loops leave it.
TEST(Grey, RandomPicturesOfManySizesMatchThePlainLoops) {
  uint32_t seed = 1;
  for (int width : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 16, 17, 31, 33, 100, 101, 255}) {
    for (int height : {0, 1, 2, 3, 5, 8}) {
      auto dib = MakeDib(width, height, Random(3u * width * height, ++seed));
      Bytes expected = Work(*dib);
      GreyReference(expected.data(), width, height);
      ConvertToGrey(dib.get());
      ASSERT_EQ(expected, Work(*dib)) << width << " x " << height;
    }
  }
}

TEST(Grey, ConvertsAWholePictureReadFromAFile) {
  FilePicture picture(512, 512, fixture::Pattern(512 * 512 * 3));
  Bytes expected = Work(picture.dib);
  GreyReference(expected.data(), 512, 512);
  ConvertToGrey(&picture.dib);
  EXPECT_EQ(expected, Work(picture.dib));
  for (std::size_t i = 0; i < expected.size(); i += 3) {
    ASSERT_TRUE(expected[i] == expected[i + 1] && expected[i] == expected[i + 2]) << i;
  }
}

// --- Dither --------------------------------------------------------------------------------

// Whether pixel (x, y) of a working copy is white (all three bytes 255), black (all 0), or
// something else (returned as -1).
int Shade(const CMyDIB& dib, int x, int y) {
  const int width = dib.m_pBMI->bmiHeader.biWidth;
  const BYTE* p = dib.m_pWorkBits + 3 * x + 3 * y * width;
  if (p[0] == 255 && p[1] == 255 && p[2] == 255) return 255;
  if (p[0] == 0 && p[1] == 0 && p[2] == 0) return 0;
  return -1;
}

TEST(Dither, UniformGreyLevels) {
  struct Case {
    std::vector<int> levels;
    std::vector<std::pair<int, int>> white;  // cells [i][j]
  };
  const Case cases[] = {
      {{0, 27, 28}, {}},
      {{29}, {{0, 0}}},
      {{85}, {{0, 0}, {0, 2}}},
      {{86}, {{0, 0}, {0, 2}, {2, 2}}},
      {{128}, {{0, 0}, {0, 2}, {2, 2}, {1, 1}}},
      {{254, 255}, {{0, 0}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}},
  };
  for (const Case& c : cases) {
    for (int v : c.levels) {
      // 2 x 2 blocks.
      auto grey = MakeDib(7, 7, Uniform(7, 7, uint8_t(v), uint8_t(v), uint8_t(v)));
      auto target = MakeDib(7, 7, Uniform(7, 7, 7, 7, 7));
      DitherWithMatrix(grey.get(), target.get(), kThresholds);
      for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
          const bool white = std::count(c.white.begin(), c.white.end(),
                                        std::make_pair(y % 3, x % 3)) > 0;
          EXPECT_EQ(white ? 255 : 0, Shade(*target, x, y)) << "grey " << v << " at " << x
                                                            << ", " << y;
        }
      }
    }
  }
}

TEST(Dither, WhitePixelsPerBlockOfUniformGrey) {
  // Highest grey level with 0, 1, ... 8 white pixels in a block.
  const int upTo[] = {28, 57, 85, 113, 142, 170, 198, 227, 255};
  int whites = 0;
  for (int v = 0; v < 256; ++v) {
    if (v > upTo[whites]) ++whites;
    auto grey = MakeDib(4, 4, Uniform(4, 4, uint8_t(v), uint8_t(v), uint8_t(v)));
    auto target = MakeDib(4, 4, Uniform(4, 4, 7, 7, 7));
    DitherWithMatrix(grey.get(), target.get(), kThresholds);
    int count = 0;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) count += Shade(*target, x, y) == 255;
    EXPECT_EQ(whites, count) << "grey " << v;
    EXPECT_EQ(0, Shade(*target, 1, 0)) << "top-middle cell at grey " << v;
  }
}

TEST(Dither, OneBlockByHand) {
  const int grey[3][3] = {{29, 255, 57}, {142, 200, 10}, {171, 198, 86}};
  const int out[3][3] = {{255, 0, 0}, {0, 255, 0}, {255, 0, 255}};
  Bytes work = Uniform(4, 4, 0, 0, 0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) work[3 * j + 12 * i] = uint8_t(grey[i][j]);
  auto first = MakeDib(4, 4, work);
  auto target = MakeDib(4, 4, Uniform(4, 4, 7, 7, 7));
  DitherWithMatrix(first.get(), target.get(), kThresholds);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(out[i][j], Shade(*target, j, i)) << i << ", " << j;
}

// Which pixels the blocks reach: a picture of grey 255 over a canvas of (1, 2, 3) comes out
// white or black where a block lies and keeps the canvas elsewhere.
struct Coverage {
  int width, height, columns, rows;  // columns and rows written
};

void ExpectCoverage(const Coverage& c, CMyDIB* grey, CMyDIB* target) {
  const Bytes before = Work(*target);
  DitherWithMatrix(grey, target, kThresholds);
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      const std::size_t at = 3 * std::size_t(x) + 3 * std::size_t(y) * c.width;
      if (x < c.columns && y < c.rows) {
        EXPECT_NE(-1, Shade(*target, x, y)) << c.width << " x " << c.height << " at " << x
                                             << ", " << y;
      } else {
        EXPECT_TRUE(std::equal(before.begin() + at, before.begin() + at + 3,
                               target->m_pWorkBits + at))
            << c.width << " x " << c.height << " at " << x << ", " << y << " was written";
      }
    }
  }
  const std::size_t area = 3 * std::size_t(c.width) * c.height;
  EXPECT_TRUE(std::equal(before.begin() + area, before.end(), target->m_pWorkBits + area))
      << "the block's slack was written";
}

TEST(Dither, CoverageOfSmallPictures) {
  const Coverage cases[] = {
      {10, 7, 9, 6}, {6, 6, 3, 3}, {3, 10, 0, 0}, {10, 3, 0, 0}, {4, 4, 3, 3},
      {7, 4, 6, 3},  {10, 6, 9, 3}, {4, 7, 3, 6}, {6, 10, 3, 9}, {2, 2, 0, 0},
      {1, 1, 0, 0},  {5, 5, 3, 3}, {0, 5, 0, 0}, {5, 0, 0, 0},
  };
  for (const Coverage& c : cases) {
    auto grey = MakeDib(c.width, c.height, Uniform(c.width, c.height, 255, 255, 255));
    auto target = MakeDib(c.width, c.height, Uniform(c.width, c.height, 1, 2, 3));
    ExpectCoverage(c, grey.get(), target.get());
  }
}

TEST(Dither, CoverageOf512By512PicturesReadFromFiles) {
  FilePicture grey(512, 512, Bytes(512 * 512 * 3, 200));
  FilePicture target(512, 512);
  ExpectCoverage({512, 512, 510, 510}, &grey.dib, &target.dib);
}

TEST(Dither, TenBySevenCellReadsAndWritesByte144AndReadsOnlyFirstBytes) {
  // Every pixel's first byte 0 and its other two 255: only the first byte counts.
  Bytes work = Uniform(10, 7, 0, 255, 255);
  work[144] = 228;  // block x 6, y 3, cell [1][2] (threshold 227)
  auto grey = MakeDib(10, 7, work);
  auto target = MakeDib(10, 7, Uniform(10, 7, 9, 9, 9));
  DitherWithMatrix(grey.get(), target.get(), kThresholds);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 9; ++x) {
      const bool cell = x == 8 && y == 4;
      EXPECT_EQ(cell ? 255 : 0, Shade(*target, x, y)) << x << ", " << y;
    }
  }
  EXPECT_EQ(255, target->m_pWorkBits[144]);
  EXPECT_EQ(255, target->m_pWorkBits[146]);
}

TEST(Dither, LeavesTheFirstWorkingCopyAsItWas) {
  auto grey = MakeDib(101, 37, Random(3 * 101 * 37, 7));
  auto target = MakeDib(101, 37, Random(3 * 101 * 37, 8));
  const Bytes before = Work(*grey);
  DitherWithMatrix(grey.get(), target.get(), kThresholds);
  EXPECT_EQ(before, Work(*grey));
}

// Random first and second pictures at many sizes, with the real matrix and with matrices whose
// cells lie outside the byte range: the whole second block as the plain loops leave it.
TEST(Dither, RandomPicturesOfManySizesMatchThePlainLoops) {
  const int odd[3][3] = {{-1, 0, 255}, {300, 254, 1}, {-1000, 128, 127}};
  const int flat[3][3] = {{100, 100, 100}, {100, 100, 100}, {100, 100, 100}};
  const int (*matrices[])[3] = {kThresholds, odd, flat};
  uint32_t seed = 100;
  for (int width : {4, 5, 6, 7, 8, 9, 10, 12, 13, 16, 17, 19, 20, 31, 64, 101, 256, 333}) {
    for (int height : {4, 5, 7, 9, 12}) {
      for (const auto* m : matrices) {
        auto grey = MakeDib(width, height, Random(3u * width * height, ++seed));
        auto target = MakeDib(width, height, Random(3u * width * height, ++seed));
        Bytes expected = Work(*target);
        DitherReference(grey->m_pWorkBits, expected.data(), width, height, m);
        DitherWithMatrix(grey.get(), target.get(), m);
        ASSERT_EQ(expected, Work(*target)) << width << " x " << height;
      }
    }
  }
}

// --- Pictures the steps do not work on ---------------------------------------------------------

// A picture with the bytes of both its pixel blocks as they were made, whatever its header
// says later.
struct Held {
  std::unique_ptr<CMyDIB> dib;
  std::size_t size;
  Bytes Work() const {
    return dib->m_pWorkBits ? Bytes(dib->m_pWorkBits, dib->m_pWorkBits + size) : Bytes();
  }
};

Held MakeHeld(int width, int height, uint16_t bitCount) {
  const std::size_t size = std::size_t(fixture::Stride(bitCount, width)) * height;
  return {MakeDib(width, height, Random(size, 5), bitCount), size};
}

// A picture whose header is set after its blocks were made, of `size` bytes each, so that the
// header describes other blocks than the picture holds.
Held MakeOdd(int32_t width, int32_t height, uint16_t bitCount, std::size_t size) {
  Held held = MakeHeld(1, 1, 24);
  delete[] held.dib->m_pBits;
  delete[] held.dib->m_pWorkBits;
  held.dib->m_pBits = new BYTE[size]();
  held.dib->m_pWorkBits = new BYTE[size]();
  held.size = size;
  BITMAPINFOHEADER& h = held.dib->m_pBMI->bmiHeader;
  h.biWidth = width;
  h.biHeight = height;
  h.biBitCount = bitCount;
  return held;
}

// Pictures outside what the Compute command takes are left alone: neither step reads or
// writes a byte of them (the sanitizer build checks the reads against blocks of their exact
// sizes).
TEST(PixelSteps, TouchNothingOfPicturesTheyDoNotTake) {
  struct Case {
    std::string what;
    Held first, second;
  };
  std::vector<Case> cases;
  for (uint16_t depth : {1, 4, 8, 16, 32}) {
    cases.push_back({"first of " + std::to_string(depth) + " bits", MakeHeld(9, 9, depth),
                     MakeHeld(9, 9, 24)});
    cases.push_back({"second of " + std::to_string(depth) + " bits", MakeHeld(9, 9, 24),
                     MakeHeld(9, 9, depth)});
  }
  cases.push_back({"second wider", MakeHeld(9, 9, 24), MakeHeld(12, 9, 24)});
  cases.push_back({"second narrower", MakeHeld(12, 9, 24), MakeHeld(9, 9, 24)});
  cases.push_back({"second taller", MakeHeld(9, 9, 24), MakeHeld(9, 12, 24)});
  cases.push_back({"second lower", MakeHeld(9, 12, 24), MakeHeld(9, 9, 24)});
  cases.push_back({"negative widths", MakeHeld(9, 9, 24), MakeHeld(9, 9, 24)});
  for (Held* held : {&cases.back().first, &cases.back().second})
    held->dib->m_pBMI->bmiHeader.biWidth = -9;
  cases.push_back({"negative heights", MakeHeld(9, 9, 24), MakeHeld(9, 9, 24)});
  for (Held* held : {&cases.back().first, &cases.back().second})
    held->dib->m_pBMI->bmiHeader.biHeight = -9;
  cases.push_back({"no working blocks", MakeHeld(9, 9, 24), MakeHeld(9, 9, 24)});
  for (Held* held : {&cases.back().first, &cases.back().second}) {
    delete[] held->dib->m_pWorkBits;
    held->dib->m_pWorkBits = nullptr;
  }
  cases.push_back({"no file-order blocks", MakeHeld(9, 9, 24), MakeHeld(9, 9, 24)});
  for (Held* held : {&cases.back().first, &cases.back().second}) {
    delete[] held->dib->m_pBits;
    held->dib->m_pBits = nullptr;
  }

  for (Case& c : cases) {
    const Bytes first = c.first.Work();
    const Bytes second = c.second.Work();
    DitherWithMatrix(c.first.dib.get(), c.second.dib.get(), kThresholds);
    EXPECT_EQ(first, c.first.Work()) << c.what;
    EXPECT_EQ(second, c.second.Work()) << c.what << ": the dither wrote";
    // Each picture alone, for the grey conversion; a 24-bit one holding its blocks is taken.
    for (Held* held : {&c.first, &c.second}) {
      const BITMAPINFOHEADER& h = held->dib->m_pBMI->bmiHeader;
      if (h.biBitCount == 24 && HoldsWorkingCopy(*held->dib)) continue;
      const Bytes before = held->Work();
      ConvertToGrey(held->dib.get());
      EXPECT_EQ(before, held->Work()) << c.what << ": the grey conversion wrote";
    }
  }

  ConvertToGrey(nullptr);
  Held fine = MakeHeld(9, 9, 24);
  const Bytes before = fine.Work();
  DitherWithMatrix(nullptr, fine.dib.get(), kThresholds);
  DitherWithMatrix(fine.dib.get(), nullptr, kThresholds);
  DitherWithMatrix(fine.dib.get(), fine.dib.get(), nullptr);
  EXPECT_EQ(before, fine.Work());
}

// Headers that describe no pixels, or blocks other than the ones held: each step, the row copy
// included, answers at once and touches no byte (the sanitizer build sees any access to the
// blocks, which are smaller than the header says).
TEST(PixelSteps, LeaveHeadersWithoutPixelsOrFittingBlocksAlone) {
  struct Case {
    std::string what;
    Held first, second;
  };
  std::vector<Case> cases;
  // No pixels: a 54-byte file says so, and 2^31 - 1 empty rows are not worth walking.
  cases.push_back({"0 wide and 2^31 - 1 high", MakeOdd(0, INT32_MAX, 24, 0),
                   MakeOdd(0, INT32_MAX, 24, 0)});
  cases.push_back({"2^31 - 1 wide and 0 high", MakeOdd(INT32_MAX, 0, 24, 0),
                   MakeOdd(INT32_MAX, 0, 24, 0)});
  // Pixel sizes beyond 32 bits, which wrap to little or nothing in 32-bit arithmetic, with
  // blocks of what the wrapped size would give; and a row whose bit count overflows an int.
  cases.push_back({"65536 x 65536 at 24 bits", MakeOdd(65536, 65536, 24, 0),
                   MakeOdd(65536, 65536, 24, 0)});
  cases.push_back({"6 x 2^29 at 32 bits", MakeOdd(6, 1 << 29, 32, 0), MakeOdd(6, 1 << 29, 32, 0)});
  cases.push_back({"2^29 wide at 8 bits", MakeOdd(1 << 29, 1, 8, 16),
                   MakeOdd(1 << 29, 1, 8, 16)});

  for (Case& c : cases) {
    for (Held* held : {&c.first, &c.second}) {
      EXPECT_FALSE(HoldsWorkingCopy(*held->dib)) << c.what;
      const Bytes bits(held->dib->m_pBits, held->dib->m_pBits + held->size);
      const Bytes work = held->Work();
      EXPECT_TRUE(held->dib->CopyRows(1)) << c.what;
      ConvertToGrey(held->dib.get());
      EXPECT_TRUE(held->dib->CopyRows(2)) << c.what;
      EXPECT_EQ(bits, Bytes(held->dib->m_pBits, held->dib->m_pBits + held->size)) << c.what;
      EXPECT_EQ(work, held->Work()) << c.what;
    }
    const Bytes second = c.second.Work();
    DitherWithMatrix(c.first.dib.get(), c.second.dib.get(), kThresholds);
    EXPECT_EQ(second, c.second.Work()) << c.what << ": the dither wrote";
  }
}

}  // namespace
