// Fuzz target: the pixel steps called directly on one or two CMyDIB objects whose headers and
// blocks the input chooses. The class requires blocks of the pixel size that the header gives
// whenever that fits in 32 bits, and they get exactly that size; for headers whose size does
// not fit, the input picks a small size, and the steps' guards must refuse those pictures.
//
// Input, little-endian; bytes past the end read as 0:
//   uint8   bit 0: two objects, else one
//   per object:
//     BITMAPINFOHEADER (40 bytes)
//     uint8   blocks present: bit 0 the header, bit 1 the pixels, bit 2 the working copy;
//             bit 3: a header too large for 32 bits gets the wrapped 32-bit size
//     uint16  else the block size for such a header
//     uint8   the byte both blocks are filled with
//   int32   CopyRows direction before the steps, then after them
//   int32   a threshold matrix [3][3]
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "greydither.h"
#include "mydib.h"
#include "thresholds.h"

namespace {

// Larger blocks are left out. 1 MiB holds the command's 512 x 512 pictures, and the guards'
// arithmetic is the same for every size; at 64 MiB the steps on the largest pictures slowed
// the fuzzer to a hundred inputs a second.
constexpr uint64_t kLargestBlock = 1 << 20;

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  template <typename T>
  T Take() {
    T value{};
    const size_t n = std::min(sizeof value, size_);
    if (n > 0) std::memcpy(&value, data_, n);
    data_ += n;
    size_ -= n;
    return value;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

BYTE* Block(size_t size, uint8_t fill) {
  BYTE* block = new BYTE[size];
  std::memset(block, fill, size);
  return block;
}

// Gives dib what the input chooses; false when its blocks would be too large to allocate here.
bool Build(Input& in, CMyDIB& dib) {
  const auto header = in.Take<BITMAPINFOHEADER>();
  const auto present = in.Take<uint8_t>();
  const auto chosen = in.Take<uint16_t>();
  const auto fill = in.Take<uint8_t>();

  const uint64_t exact = DibPixelSize(header);
  const uint64_t size = exact <= UINT32_MAX ? exact
                        : present & 8       ? static_cast<uint32_t>(exact)
                                            : chosen;
  if (size > kLargestBlock) return false;
  if (present & 1) {
    dib.m_pBMI = reinterpret_cast<BITMAPINFO*>(new BYTE[sizeof header]);
    std::memcpy(dib.m_pBMI, &header, sizeof header);
  }
  if (present & 2) dib.m_pBits = Block(size, fill);
  if (present & 4) dib.m_pWorkBits = Block(size, fill);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const int count = (in.Take<uint8_t>() & 1) ? 2 : 1;
  CMyDIB dibs[2];
  for (int i = 0; i < count; ++i)
    if (!Build(in, dibs[i])) return 0;
  const auto before = in.Take<int32_t>();
  const auto after = in.Take<int32_t>();
  struct Matrix {
    int rows[3][3];
  };
  const auto matrix = in.Take<Matrix>();
  CMyDIB& first = dibs[0];
  CMyDIB& second = dibs[count - 1];

  for (int i = 0; i < count; ++i) dibs[i].CopyRows(before);
  ConvertToGrey(&first);
  DitherWithMatrix(&first, &second, kThresholds);
  DitherWithMatrix(&first, &second, matrix.rows);
  for (int i = 0; i < count; ++i) dibs[i].CopyRows(after);
  return 0;
}
