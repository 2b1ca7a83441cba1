// Test pictures: BMP files built in memory, written to a scratch directory of the test's own.
#pragma once

#include "mydib.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace fixture {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, std::size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); }
inline void Put32(Bytes& b, std::size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

inline uint32_t Stride(int bitCount, int width) {
  return static_cast<uint32_t>((bitCount * width + 31) / 32 * 4);
}

// The fields of a BMP file that the tests vary.
struct Bmp {
  int32_t width = 4;
  int32_t height = 3;
  uint16_t bitCount = 24;
  uint32_t compression = BI_RGB;
  uint32_t headerSize = 40;   // biSize
  uint32_t clrUsed = 0;
  uint32_t colours = 0;       // colour-table entries written after the header
  int64_t offBits = -1;       // -1: straight after the headers and the table
  Bytes pixels;               // written at offBits; empty: stride x height bytes of a pattern
};

// The pattern that fills a picture's pixels when the test gives none: byte i is (7i + 1) mod 256.
inline Bytes Pattern(std::size_t size) {
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(7 * i + 1);
  return b;
}

inline Bytes PixelsOf(const Bmp& bmp) {
  if (!bmp.pixels.empty()) return bmp.pixels;
  const int64_t rows = bmp.height < 0 ? -int64_t{bmp.height} : bmp.height;
  return Pattern(Stride(bmp.bitCount, bmp.width) * static_cast<std::size_t>(rows));
}

// The whole file: headers, colour table, then the pixels at offBits.
inline Bytes Encode(const Bmp& bmp) {
  const Bytes pixels = PixelsOf(bmp);
  const std::size_t headers = 14 + 40 + 4 * std::size_t{bmp.colours};
  const std::size_t off = bmp.offBits < 0 ? headers : static_cast<std::size_t>(bmp.offBits);
  Bytes b(std::max(headers, off + pixels.size()));
  for (std::size_t i = 54; i < headers; ++i) b[i] = static_cast<uint8_t>(0xC0 + i);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<uint32_t>(b.size()));
  Put32(b, 10, static_cast<uint32_t>(off));
  Put32(b, 14, bmp.headerSize);
  Put32(b, 18, static_cast<uint32_t>(bmp.width));
  Put32(b, 22, static_cast<uint32_t>(bmp.height));
  Put16(b, 26, 1);
  Put16(b, 28, bmp.bitCount);
  Put32(b, 30, bmp.compression);
  Put32(b, 34, static_cast<uint32_t>(pixels.size()));
  Put32(b, 46, bmp.clrUsed);
  std::copy(pixels.begin(), pixels.end(), b.begin() + static_cast<std::ptrdiff_t>(off));
  return b;
}

// A directory of its own under the system's temporary directory, removed at the end.
class ScratchDir {
 public:
  ScratchDir() {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("quenvale-test-" + std::to_string(ProcessId()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Writes bytes as the file name in this directory and returns its path.
  std::filesystem::path Write(const std::string& name, const Bytes& bytes) const {
    const std::filesystem::path file = path_ / name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return file;
  }

 private:
  static unsigned long ProcessId() {
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
  }
  std::filesystem::path path_;
};

// Writes bmp into dir and reads it into dib through CFile, as the program reads its pictures;
// FALSE when the file does not open or the picture is not read.
inline BOOL ReadPicture(const ScratchDir& dir, const Bmp& bmp, CMyDIB* dib) {
  const std::filesystem::path path = dir.Write("picture.bmp", Encode(bmp));
  CFile file;
  return file.Open(path.wstring().c_str(), CFile::modeRead) && dib->Read(&file);
}

}  // namespace fixture
