// Fuzz target: the input is one BMP file, read as both pictures of the Compute command. When
// both reads succeed, the command's steps run on the pair in the command's order.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "greydither.h"
#include "mydib.h"
#include "thresholds.h"

namespace {

// The input as a file: one path in a directory of this process's own, rewritten for each input.
class InputFile {
 public:
  InputFile() {
    char dir[] = "/tmp/quenvale-fuzz-XXXXXX";
    if (mkdtemp(dir) == nullptr) std::abort();
    dir_ = dir;
    path_ = dir_ + "/input.bmp";
    wide_.assign(path_.begin(), path_.end());
  }
  ~InputFile() {
    std::remove(path_.c_str());
    rmdir(dir_.c_str());
  }

  LPCTSTR Write(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path_.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
      std::abort();
    return wide_.c_str();
  }

 private:
  std::string dir_, path_;
  std::wstring wide_;
};

// Read allocates the two blocks that a readable header asks for, up to 4 GiB each, before it
// finds the file short of them; under AddressSanitizer a 4 GiB input takes seconds. Headers
// that ask for more than 1 MiB within 32 bits are left out (larger ones Read refuses unread):
// an input of libFuzzer's default 4 KiB cannot hold so many pixels anyway.
bool AsksForLargeBlocks(const uint8_t* data, size_t size) {
  BITMAPINFOHEADER header;
  if (size < sizeof(BITMAPFILEHEADER) + sizeof header) return false;
  std::memcpy(&header, data + sizeof(BITMAPFILEHEADER), sizeof header);
  const uint64_t pixelSize = DibPixelSize(header);
  return pixelSize > (1 << 20) && pixelSize <= UINT32_MAX;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (AsksForLargeBlocks(data, size)) return 0;
  static InputFile input;
  const LPCTSTR path = input.Write(data, size);
  CFile file1, file2;
  if (!file1.Open(path, CFile::modeRead) || !file2.Open(path, CFile::modeRead)) std::abort();

  CMyDIB first, second;
  const BOOL read1 = first.Read(&file1);
  const BOOL read2 = second.Read(&file2);
  if (!read1 || !read2) return 0;
  // The command goes on only for pairs that CanCompute passes, and the steps must work on
  // those. They run on the pairs it refuses too: each step's guard must hold for every header
  // that a read returns.
  if (CanCompute(first, second) && !(HoldsWorkingCopy(first) && HoldsWorkingCopy(second)))
    std::abort();

  first.CopyRows(1);
  second.CopyRows(1);
  ConvertToGrey(&first);
  DitherWithMatrix(&first, &second, kThresholds);
  first.CopyRows(2);
  second.CopyRows(2);
  return 0;
}
