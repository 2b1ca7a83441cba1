// Reading BMP files into CMyDIB: what each kind of file leaves in the object.
#include <gtest/gtest.h>

#include "bmpfixture.h"
#include "mydib.h"

#include <memory>
#include <optional>
#ifdef _WIN32
#include <malloc.h>
#elif defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's runtime; GCC ships no header that declares it.
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void* p);
#endif

namespace {

using fixture::Bmp;
using fixture::Bytes;

// Which of a CMyDIB's three blocks are there, by pointer alone: neither their sizes nor their
// contents are looked at. EXPECT_EQ needs the equality operator to compare two of these.
struct Held {
  bool header, bits, work;
  bool operator==(const Held& o) const {
    return header == o.header && bits == o.bits && work == o.work;
  }
};

// With this, a failed EXPECT_EQ names the three blocks; without it GoogleTest would print the
// struct's raw bytes.
std::ostream& operator<<(std::ostream& os, const Held& h) {
  return os << "{header " << h.header << ", bits " << h.bits << ", work " << h.work << "}";
}

Held HeldBy(const CMyDIB& dib) {
  return {dib.m_pBMI != nullptr, dib.m_pBits != nullptr, dib.m_pWorkBits != nullptr};
}

// The byte size that a block was allocated with, where the heap tells it exactly: the C
// runtime's heap on Windows, AddressSanitizer's natively.
std::optional<std::size_t> BlockSize(const void* block) {
#ifdef _WIN32
  // _msize takes a pointer to non-const, though it changes nothing in the block, hence the cast.
  return _msize(const_cast<void*>(block));
#elif defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_allocated_size(block);
#else
  (void)block;
  // An empty result tells the caller to leave out its size checks rather than fail them.
  return std::nullopt;
#endif
}

// Writes bytes to a file, opens it as the program does and reads it from position `start`.
class ReadTest : public ::testing::Test {
 protected:
  // Returns what Read returned. The opening is checked with EXPECT_TRUE because GoogleTest's
  // ASSERT macros need a function that returns void. The file stays open in file_ afterwards, so
  // that a test can ask how far the read got; a second picture in the same test therefore goes
  // under another name.
  BOOL ReadBytes(const Bytes& bytes, LONGLONG start = 0) {
    const auto path = dir_.Write("picture.bmp", bytes);
    file_ = std::make_unique<CFile>();
    EXPECT_TRUE(file_->Open(path.wstring().c_str(), CFile::modeRead));
    // Read starts from the file's current position, so this is how a test places a picture in the
    // middle of a file.
    if (start != 0) file_->Seek(start, CFile::begin);
    return dib_.Read(file_.get());
  }

  // Members are destroyed in reverse order, so the file object goes before the scratch directory
  // that holds its file. Keep dir_ first.
  fixture::ScratchDir dir_;
  std::unique_ptr<CFile> file_;
  CMyDIB dib_;
};

// Takes its bytes by value, so the caller's picture stays whole and can serve several table rows.
Bytes Truncated(Bytes b, std::size_t size) {
  b.resize(size);
  return b;
}

Bytes WithByte(Bytes b, std::size_t at, uint8_t v) {
  b[at] = v;
  return b;
}

// One row of the table: the file's bytes, the result Read must give, and the blocks the object
// must hold afterwards.
struct Outcome {
  const char* what;
  Bytes file;
  BOOL result;
  Held held;
};

// The three end states of a read that raises no exception. kWorkOnly belongs to a file that ends
// before its pixels do: the read gives FALSE and the header and file-order blocks are gone, while
// the working block is still held.
const Held kNone{false, false, false};
const Held kAll{true, true, true};
const Held kWorkOnly{false, false, true};

// A picture with a full colour table where the depth calls for one: 1 bit gives 2 entries, 4 bits
// 16, 8 bits 256 (1024 bytes), and 24 or 32 bits none. Tests that want a shorter table change
// colours afterwards.
Bmp Picture(int32_t width, int32_t height, uint16_t bitCount = 24) {
  Bmp b;
  b.width = width;
  b.height = height;
  b.bitCount = bitCount;
  b.colours = bitCount <= 8 ? 1u << bitCount : 0;
  return b;
}

// Changes a copy and returns it, so that a variant can be written inside a table's initialiser.
// The parameter is a plain function pointer, so a lambda passed here cannot capture anything.
Bmp With(Bmp b, void (*change)(Bmp&)) {
  change(b);
  return b;
}

std::vector<Outcome> Outcomes() {
  const Bytes good = fixture::Encode(Picture(4, 3));
  const Bytes indexed = fixture::Encode(Picture(5, 2, 8));
  // The short files stop one byte before a boundary: 14 + 39 is one less than both headers, 54 +
  // 1023 one less than the 256-entry table. Of the two oversized pictures, 32 bits x 0x4000000 is
  // 2^31, one more than a signed 32-bit number holds, and 0x10000 x 3 bytes x 0x10000 rows is 3 x
  // 2^32, whose low 32 bits are all zero. Both give a few pixel bytes of their own, as the fixture
  // need not build what their headers announce. A width or height of 0 is accepted and still
  // leaves all three pointers set.
  return {
      {"a 24-bit picture", good, TRUE, kAll},
      {"an 8-bit picture", indexed, TRUE, kAll},
      {"a 1-bit picture", fixture::Encode(Picture(10, 3, 1)), TRUE, kAll},
      {"a 4-bit picture", fixture::Encode(Picture(3, 3, 4)), TRUE, kAll},
      {"an empty file", Bytes{}, FALSE, kNone},
      {"13 bytes", Truncated(good, 13), FALSE, kNone},
      {"no BM", WithByte(good, 1, 'A'), FALSE, kNone},
      {"ends inside the information header", Truncated(good, 14 + 39), FALSE, kNone},
      {"colour table short", Truncated(indexed, 54 + 1023), FALSE, kNone},
      {"pixel data end early", Truncated(good, good.size() - 1), FALSE, kWorkOnly},
      {"bfOffBits past the end of the file",
       Truncated(fixture::Encode(With(Picture(4, 3), [](Bmp& b) { b.offBits = 200; })), 100),
       FALSE, kWorkOnly},
      {"width 0", fixture::Encode(Picture(0, 3)), TRUE, kAll},
      {"height 0", fixture::Encode(Picture(4, 0)), TRUE, kAll},
      {"bytes after the pixel data", [&] { Bytes b = good; b.resize(b.size() + 100, 9); return b; }(),
       TRUE, kAll},
      // Pictures this reader does not take: rejected before anything is allocated.
      {"negative height (top-down rows)", fixture::Encode(Picture(4, -3)), FALSE, kNone},
      {"negative width", fixture::Encode(With(Picture(4, 3), [](Bmp& b) { b.width = -4; b.pixels = Bytes(36, 1); })),
       FALSE, kNone},
      {"RLE8 compression", fixture::Encode(With(Picture(5, 2, 8), [](Bmp& b) { b.compression = 1; })), FALSE, kNone},
      {"colour masks", fixture::Encode(With(Picture(4, 3, 32), [](Bmp& b) { b.compression = 3; })), FALSE, kNone},
      {"a 12-byte core header", fixture::Encode(With(Picture(4, 3), [](Bmp& b) { b.headerSize = 12; })), FALSE, kNone},
      {"bit count x width past 32 bits",
       fixture::Encode(With(Picture(0, 1, 32), [](Bmp& b) { b.width = 0x4000000; b.pixels = Bytes(4, 0); })),
       FALSE, kNone},
      {"pixel size past 32 bits",
       fixture::Encode(With(Picture(0, 0), [](Bmp& b) { b.width = 0x10000; b.height = 0x10000; b.pixels = Bytes(4, 0); })),
       FALSE, kNone},
  };
}

TEST_F(ReadTest, EachKindOfFileLeavesTheBlocksOfItsOutcome) {
  for (const Outcome& o : Outcomes()) {
    SCOPED_TRACE(o.what);
    // A new object for each row, so that blocks left by one file cannot pass for those of the
    // next.
    CMyDIB dib;
    const auto path = dir_.Write("picture.bmp", o.file);
    // Closed at the end of each pass, before the next one writes the same file name again.
    CFile file;
    ASSERT_TRUE(file.Open(path.wstring().c_str(), CFile::modeRead));
    EXPECT_EQ(o.result, dib.Read(&file));
    EXPECT_EQ(o.held, HeldBy(dib));
  }
}

// A row of 5 pixels is 15 bytes, padded to 16, and 3 rows make the 48 bytes expected here. The
// header can be compared whole because this one has 40 bytes and no colour count, so the reader
// has nothing to adjust in it.
TEST_F(ReadTest, A24BitPictureHoldsItsHeaderAndPixelsAsStored) {
  const Bmp bmp = Picture(5, 3);
  const Bytes file = fixture::Encode(bmp);
  ASSERT_TRUE(ReadBytes(file));
  EXPECT_EQ(0, std::memcmp(dib_.m_pBMI, &file[14], 40));
  const Bytes pixels = fixture::PixelsOf(bmp);
  ASSERT_EQ(48u, pixels.size());
  EXPECT_EQ(0, std::memcmp(dib_.m_pBits, pixels.data(), pixels.size()));
  EXPECT_EQ(14u + 40 + 48, file_->GetPosition()) << "the reader stops after the pixel data";
}

// The 17 bytes of gap put the pixels at 71, an odd position, so a reader that went straight on
// from the headers, or rounded the offset, would fail. The 36 bytes are 3 rows of 12.
TEST_F(ReadTest, PixelDataComeFromTheOffsetWhateverLiesBefore) {
  Bmp bmp = Picture(4, 3);
  bmp.offBits = 54 + 17;
  ASSERT_TRUE(ReadBytes(fixture::Encode(bmp)));
  EXPECT_EQ(0, std::memcmp(dib_.m_pBits, fixture::PixelsOf(bmp).data(), 36));
}

TEST_F(ReadTest, AnOffsetIntoTheHeadersReadsThePixelsFromThere) {
  Bytes file = fixture::Encode(Picture(4, 3));
  // Position 10 holds bfOffBits. Offset 20 lies inside the information header, so after reading up
  // to 54 the reader has to go back; bytes 20 to 55 then count as pixels.
  fixture::Put32(file, 10, 20);
  ASSERT_TRUE(ReadBytes(file));
  EXPECT_EQ(0, std::memcmp(dib_.m_pBits, &file[20], 36));
}

// With 37 bytes in front, the pixels lie at 37 + 54 = 91. A reader that took bfOffBits from the
// start of the file would land at 54, inside the picture's own header.
TEST_F(ReadTest, APictureThatStartsInsideTheFileCountsPositionsFromItsStart) {
  const Bmp bmp = Picture(4, 3);
  Bytes file(37, 0xAB);
  const Bytes picture = fixture::Encode(bmp);
  file.insert(file.end(), picture.begin(), picture.end());
  ASSERT_TRUE(ReadBytes(file, 37));
  EXPECT_EQ(0, std::memcmp(dib_.m_pBMI, &picture[14], 40));
  EXPECT_EQ(0, std::memcmp(dib_.m_pBits, fixture::PixelsOf(bmp).data(), 36));
}

// The table has 16 entries, 64 bytes, and the pixels start at 118. The reader takes 1024 bytes
// from 54 all the same, up to 1078, and must then go back to 118 for the 16 bytes of pixels.
// biClrUsed stays 16, since the block holds at least that many entries.
TEST_F(ReadTest, AShortColourTableStillTakes256EntriesAndKeepsClrUsed) {
  Bmp bmp = Picture(8, 2, 8);
  bmp.colours = 16;
  bmp.clrUsed = 16;
  bmp.offBits = 54 + 64;
  bmp.pixels = fixture::Pattern(1024);  // 16 rows' worth: the table read reaches into them
  const Bytes file = fixture::Encode(bmp);
  ASSERT_TRUE(ReadBytes(file));
  EXPECT_EQ(16u, dib_.m_pBMI->bmiHeader.biClrUsed);
  EXPECT_EQ(0, std::memcmp(dib_.m_pBMI->bmiColors, &file[54], 1024));
  EXPECT_EQ(0, std::memcmp(dib_.m_pBits, &file[54 + 64], 16));
}

// Whoever uses the header block later trusts its fields to find the colours and the end of the
// header. So biSize becomes 40 whatever the file said, and biClrUsed is brought down to the
// entries held: 16 becomes 0 at 24 bits, 300 becomes 256 at 8 bits.
TEST_F(ReadTest, TheHeaderBlockDescribesNoMoreThanItHolds) {
  struct Case {
    const char* what;
    Bmp bmp;
    DWORD clrUsed;
  };
  const Case cases[] = {
      {"24 bits with a colour count", With(Picture(4, 3), [](Bmp& b) { b.clrUsed = 16; }), 0},
      {"8 bits with 300 colours", With(Picture(4, 2, 8), [](Bmp& b) { b.clrUsed = 300; }), 256},
      {"a 124-byte header", With(Picture(4, 3), [](Bmp& b) { b.headerSize = 124; b.offBits = 14 + 124; }), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CMyDIB dib;
    const Bytes file = fixture::Encode(c.bmp);
    const auto path = dir_.Write("picture.bmp", file);
    CFile f;
    ASSERT_TRUE(f.Open(path.wstring().c_str(), CFile::modeRead));
    ASSERT_TRUE(dib.Read(&f));
    EXPECT_EQ(40u, dib.m_pBMI->bmiHeader.biSize);
    EXPECT_EQ(c.clrUsed, dib.m_pBMI->bmiHeader.biClrUsed);
    // A negative offBits means that the picture names no offset and its pixels follow the colour
    // table: 54 + 4 x 256 = 1078 for the 8-bit case. The 124-byte header gives its own, 138.
    const std::size_t off = c.bmp.offBits < 0 ? 54 + 4 * c.bmp.colours : c.bmp.offBits;
    EXPECT_EQ(0, std::memcmp(dib.m_pBits, &file[off], fixture::PixelsOf(c.bmp).size()));
  }
}

// Rows of 512 x 3 = 1536 bytes need no padding, and 512 of them make 786432 bytes.
TEST_F(ReadTest, A512By512PictureFillsItsPixelBlockWhole) {
  const Bmp bmp = Picture(512, 512);
  ASSERT_TRUE(ReadBytes(fixture::Encode(bmp)));
  EXPECT_EQ(1536u, DibStride(dib_.m_pBMI->bmiHeader));
  const Bytes pixels = fixture::PixelsOf(bmp);
  ASSERT_EQ(786432u, pixels.size());
  EXPECT_EQ(0, std::memcmp(dib_.m_pBits, pixels.data(), pixels.size()));
}

TEST_F(ReadTest, ASecondReadReplacesTheFirstPicture) {
  ASSERT_TRUE(ReadBytes(fixture::Encode(Picture(4, 3))));
  CFile other;
  const auto path = dir_.Write("other.bmp", fixture::Encode(Picture(8, 2)));
  ASSERT_TRUE(other.Open(path.wstring().c_str(), CFile::modeRead));
  ASSERT_TRUE(dib_.Read(&other));
  EXPECT_EQ(8, dib_.m_pBMI->bmiHeader.biWidth);
}

// Each block has its size, and the read takes stride x height bytes of pixels, no more, with
// the stride rounded up to whole bytes and then to 4; biSizeImage plays no part. Every file has
// bytes after its pixels, which the read must leave.
TEST_F(ReadTest, TakesTheColourTableAndStrideTimesHeightBytesOfPixels) {
  struct Case {
    const char* what;
    Bmp bmp;
    uint32_t sizeImage;  // written as biSizeImage
    uint32_t stride;
  };
  // The strides worked out: 33 bits take 5 bytes, 9 x 4 = 36 bits also 5, and both round up to 8;
  // 5 bytes round up to 8, 15 to 16, and 12 stays.
  const Case cases[] = {
      {"1 bit, 33 wide", Picture(33, 3, 1), 0, 8},
      {"4 bits, 9 wide", Picture(9, 3, 4), 0, 8},
      {"8 bits, 5 wide", Picture(5, 2, 8), 0, 8},
      {"24 bits, 5 wide", Picture(5, 3), 0, 16},
      {"24 bits, biSizeImage larger than the pixels", Picture(4, 3), 4096, 12},
      {"24 bits, biSizeImage smaller than the pixels", Picture(4, 3), 12, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes file = fixture::Encode(c.bmp);
    // biSizeImage lies 20 bytes into the information header, so at 14 + 20 = 34 in the file.
    fixture::Put32(file, 34, c.sizeImage);
    // Counted back from the end of the file, so this must come before the extra bytes are
    // appended.
    const std::size_t pixelsAt = file.size() - fixture::PixelsOf(c.bmp).size();
    const std::size_t pixelSize = std::size_t{c.stride} * c.bmp.height;
    ASSERT_EQ(pixelSize, fixture::PixelsOf(c.bmp).size()) << "the fixture's stride";
    file.resize(file.size() + 64, 0xEE);
    CMyDIB dib;
    const auto path = dir_.Write("picture.bmp", file);
    CFile f;
    ASSERT_TRUE(f.Open(path.wstring().c_str(), CFile::modeRead));
    ASSERT_TRUE(dib.Read(&f));
    EXPECT_EQ(pixelsAt + pixelSize, f.GetPosition()) << "the read stops right after the pixels";
    // 8, 64 or 1024 bytes for 1, 4 or 8 bits. At 24 bits it is 0, and the comparison below then
    // holds trivially.
    const std::size_t colourBytes = 4 * std::size_t{c.bmp.colours};
    EXPECT_EQ(0, std::memcmp(dib.m_pBMI->bmiColors, &file[54], colourBytes)) << "colour table";
    EXPECT_EQ(0, std::memcmp(dib.m_pBits, &file[pixelsAt], pixelSize)) << "pixels";
    const std::optional<std::size_t> sizes[] = {BlockSize(dib.m_pBMI), BlockSize(dib.m_pBits),
                                                BlockSize(dib.m_pWorkBits)};
    // BlockSize is settled when the program is built, so the first answer speaks for all three.
    if (!sizes[0]) continue;  // a heap that does not tell
    EXPECT_EQ(40 + colourBytes, *sizes[0]) << "header block";
    EXPECT_EQ(pixelSize, *sizes[1]) << "file-order pixel block";
    EXPECT_EQ(pixelSize, *sizes[2]) << "working block";
  }
}

// A file whose operations fail at one chosen call, as a disk that fails midway would.
class FailingFile : public CFile {
 public:
  enum Call { kPosition, kRead, kSeek };
  // nth counts from 1 and counts calls of the chosen kind alone: kRead with 3 lets two reads
  // through and fails the third. Open is not overridden, so a test can open the file as usual.
  FailingFile(Call call, int nth) : call_(call), nth_(nth) {}

  ULONGLONG GetPosition() const override {
    Fail(kPosition);
    return CFile::GetPosition();
  }
  UINT Read(void* lpBuf, UINT nCount) override {
    Fail(kRead);
    return CFile::Read(lpBuf, nCount);
  }
  ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override {
    Fail(kSeek);
    return CFile::Seek(lOff, nFrom);
  }

 private:
  // Called before the base class does its work, so a failing call neither moves the position nor
  // fills the buffer. The count goes up only when the kind matches, and it changes inside the
  // const GetPosition, which is why calls_ is mutable.
  void Fail(Call call) const {
    if (call == call_ && ++calls_ == nth_)
      AfxThrowFileException(CFileException::hardIO, 29, L"failing.bmp");
  }
  Call call_;
  int nth_;
  mutable int calls_ = 0;
};

// The reader lets a file's exception through at once; the object then holds what it had
// stored by then, and its destructor releases it.
TEST_F(ReadTest, AFileExceptionLeavesTheReadWithTheBlocksStoredByThen) {
  const Bytes indexed = fixture::Encode(Picture(5, 2, 8));
  const Bytes direct = fixture::Encode(Picture(4, 3));
  const Held kHeader{true, false, false};
  struct Case {
    const char* what;
    const Bytes& file;
    FailingFile::Call call;
    int nth;
    Held held;
  };
  // The rows follow the order of the reader's calls: position, file header, information header,
  // colour table, seek, pixels. They show that the header block is stored before the colour table
  // is read and both pixel blocks before the seek. A 24-bit picture has no colour-table read, so
  // its pixel read is the third instead of the fourth.
  const Case cases[] = {
      {"the position query", indexed, FailingFile::kPosition, 1, kNone},
      {"the file header read", indexed, FailingFile::kRead, 1, kNone},
      {"the information header read", indexed, FailingFile::kRead, 2, kNone},
      {"the colour-table read", indexed, FailingFile::kRead, 3, kHeader},
      {"the seek to the pixels", indexed, FailingFile::kSeek, 1, kAll},
      {"the pixel read", indexed, FailingFile::kRead, 4, kAll},
      {"the pixel read of a 24-bit picture", direct, FailingFile::kRead, 3, kAll},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto path = dir_.Write("picture.bmp", c.file);
    FailingFile file(c.call, c.nth);
    ASSERT_TRUE(file.Open(path.wstring().c_str(), CFile::modeRead));
    CMyDIB dib;
    try {
      dib.Read(&file);
      ADD_FAILURE() << "no exception left the read";
    } catch (CFileException* e) {
      EXPECT_EQ(CFileException::hardIO, e->m_cause) << "not the file's exception";
      // The framework throws file exceptions as pointers, and whoever catches one has to delete
      // it.
      e->Delete();
    }
    EXPECT_EQ(c.held, HeldBy(dib));
  }
}

// The result has to be 64 bits wide, and so does the arithmetic: 8 bits x 2^29 pixels is 2^32
// bits, which 32-bit arithmetic would turn into 0. At 1 bit, 10 pixels take 2 bytes, rounded up to
// 4.
TEST(DibStride, FollowsTheWorkedSizes) {
  struct Case {
    WORD bits;
    LONG width;
    uint64_t stride;
  };
  // The last rows are beyond what a read takes, where 32-bit arithmetic would overflow.
  const Case cases[] = {{24, 512, 1536}, {24, 511, 1536}, {24, 1, 4},   {8, 5, 8},
                        {4, 3, 4},       {1, 10, 4},      {24, 0, 0},   {1, 0, 0},
                        {8, 1 << 29, uint64_t{1} << 29},  {32, INT32_MAX, 4 * uint64_t{INT32_MAX}}};
  for (const Case& c : cases) {
    // All other fields are zero, as the stride depends on the bit count and width alone.
    BITMAPINFOHEADER h{};
    h.biBitCount = c.bits;
    h.biWidth = c.width;
    EXPECT_EQ(c.stride, DibStride(h)) << c.bits << " bits, width " << c.width;
  }
}

TEST(MyDib, ANewObjectHoldsNothingAndAnswersCObjectsRuntimeClass) {
  CObject* object = new CMyDIB;
  const CMyDIB& dib = static_cast<const CMyDIB&>(*object);
  EXPECT_EQ(kNone, HeldBy(dib));
  // CMyDIB has no runtime class of its own, so the object answers with that of its base.
  EXPECT_EQ(RUNTIME_CLASS(CObject), object->GetRuntimeClass());
  // Deleted through the base pointer, which works because CObject's destructor is virtual.
  delete object;
}

}  // namespace
