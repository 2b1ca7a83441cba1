// CMyDIB::CopyRows: rows between file order (bottom row first) and the top-down working copy.
#include <gtest/gtest.h>

#include "bmpfixture.h"
#include "mydib.h"

namespace {

using fixture::Bytes;

// A 24-bit image read from a file whose pixels are the fixture's pattern, with its working
// copy set to a marker byte so that unwritten bytes show.
class Image {
 public:
  Image(int width, int height) {
    fixture::Bmp bmp;
    bmp.width = width;
    bmp.height = height;
    EXPECT_TRUE(fixture::ReadPicture(dir_, bmp, &dib));
    // Whole rows with their filler, so Bits and Work also cover bytes that CopyRows does not
    // reach: 5 x 2 gives 2 * 16 = 32.
    size = fixture::Stride(24, width) * static_cast<std::size_t>(height);
    std::memset(dib.m_pWorkBits, 0xEE, size);
  }

  Bytes Bits() const { return Bytes(dib.m_pBits, dib.m_pBits + size); }
  Bytes Work() const { return Bytes(dib.m_pWorkBits, dib.m_pWorkBits + size); }

  CMyDIB dib;
  std::size_t size = 0;

 private:
  fixture::ScratchDir dir_;
};

// Both ends are included, as in the worked offsets of the tests: 24 to 35 is one row of 12 bytes.
Bytes Slice(const Bytes& b, std::size_t from, std::size_t to) {
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from),
               b.begin() + static_cast<std::ptrdiff_t>(to) + 1);
}

TEST(CopyRows, FourByThreeReversesTheRowsInBothDirections) {
  Image image(4, 3);
  // Taken before the copy as the reference. Rows are 12 bytes without filler, so the picture's top
  // row is at 24 to 35 in the file's order and has to land at 0 to 11.
  const Bytes bits = image.Bits();
  EXPECT_TRUE(image.dib.CopyRows(1));
  const Bytes work = image.Work();
  EXPECT_EQ(Slice(bits, 24, 35), Slice(work, 0, 11));
  EXPECT_EQ(Slice(bits, 12, 23), Slice(work, 12, 23));
  EXPECT_EQ(Slice(bits, 0, 11), Slice(work, 24, 35));

  // Gives each working byte its own value, 200 to 235, so the way back is checked with data that
  // did not come from the pixel block.
  for (std::size_t i = 0; i < 36; ++i) image.dib.m_pWorkBits[i] = static_cast<BYTE>(200 + i);
  const Bytes changed = image.Work();
  EXPECT_TRUE(image.dib.CopyRows(2));
  const Bytes back = image.Bits();
  EXPECT_EQ(Slice(changed, 24, 35), Slice(back, 0, 11));
  EXPECT_EQ(Slice(changed, 12, 23), Slice(back, 12, 23));
  EXPECT_EQ(Slice(changed, 0, 11), Slice(back, 24, 35));
}

TEST(CopyRows, FiveByTwoCarriesTheFillerByteAndLeavesTheBlocksTail) {
  // The block's rows are 16 bytes apart, but CopyRows steps by 3 * width = 15. Bytes 15 to 29
  // therefore become working row 0, bytes 0 to 14 become row 1, and offsets 30 and 31 keep the
  // marker.
  Image image(5, 2);
  ASSERT_EQ(32u, image.size);
  const Bytes bits = image.Bits();
  image.dib.CopyRows(1);
  const Bytes work = image.Work();
  EXPECT_EQ(Slice(bits, 15, 29), Slice(work, 0, 14));
  EXPECT_EQ(Slice(bits, 0, 14), Slice(work, 15, 29));
  EXPECT_EQ(bits[15], work[0]) << "the first row's filler byte starts working row 0";
  EXPECT_EQ(0xEE, work[30]);
  EXPECT_EQ(0xEE, work[31]);
  EXPECT_EQ(bits, image.Bits()) << "the source block is not written";
}

TEST(CopyRows, A512By512PictureIsCopiedWhole) {
  Image image(512, 512);
  const Bytes bits = image.Bits();
  image.dib.CopyRows(1);
  const Bytes work = image.Work();
  EXPECT_EQ(Slice(bits, 784896, 786431), Slice(work, 0, 1535));
  EXPECT_EQ(Slice(work, 784896, 786431), Slice(bits, 0, 1535));
  // ASSERT ends the test at the first wrong row, so one fault does not print 512 failures.
  for (std::size_t r = 0; r < 512; ++r)
    ASSERT_EQ(0, std::memcmp(&work[r * 1536], &bits[(511 - r) * 1536], 1536)) << "row " << r;

  // Clearing the pixels first means that a copy back which did nothing could not pass.
  std::memset(image.dib.m_pBits, 0, image.size);
  image.dib.CopyRows(2);
  EXPECT_EQ(bits, image.Bits());
}

TEST(CopyRows, DirectionOneThenTwoLeavesEveryByteAsItWas) {
  // The widths cover each filler length from 0 to 3 bytes. Both directions use the same offsets,
  // so the round trip restores the bytes whatever the filler.
  for (int width : {1, 2, 3, 4, 5, 6, 7, 9, 511}) {
    Image image(width, 5);
    const Bytes bits = image.Bits();
    image.dib.CopyRows(1);
    image.dib.CopyRows(2);
    EXPECT_EQ(bits, image.Bits()) << "width " << width;
  }
}

TEST(CopyRows, OtherDirectionsCopyNothingAndAnswerTrue) {
  Image image(4, 3);
  const Bytes bits = image.Bits();
  const Bytes work = image.Work();
  for (int direction : {0, 3, -1}) {
    EXPECT_TRUE(image.dib.CopyRows(direction)) << direction;
    EXPECT_EQ(bits, image.Bits());
    EXPECT_EQ(work, image.Work());
  }
  // Holds no blocks, so an answer of TRUE also shows that direction 0 needs none.
  CMyDIB unread;
  EXPECT_TRUE(unread.CopyRows(0));
}

TEST(CopyRows, NoRowsOrNoColumnsCopyNothing) {
  struct Case {
    LONG width, height;
  };
  for (const Case c : {Case{4, 0}, Case{4, -1}, Case{0, 3}}) {
    Image image(4, 3);
    // The sizes are changed after the read, so the blocks still have room for 4 x 3. A height of
    // -1 has to count as no rows, not as a huge number.
    image.dib.m_pBMI->bmiHeader.biWidth = c.width;
    image.dib.m_pBMI->bmiHeader.biHeight = c.height;
    const Bytes work = image.Work();
    EXPECT_TRUE(image.dib.CopyRows(1));
    EXPECT_EQ(work, image.Work()) << c.width << " x " << c.height;
  }
}

TEST(CopyRows, AnImageWithoutItsBlocksOrOfFewerBitsIsLeftAlone) {
  CMyDIB unread;
  EXPECT_TRUE(unread.CopyRows(1));
  EXPECT_TRUE(unread.CopyRows(2));

  // An 8-bit picture's blocks are smaller than rows of 3 x width bytes would need.
  fixture::ScratchDir dir;
  fixture::Bmp bmp;
  bmp.width = 8;
  bmp.height = 4;
  bmp.bitCount = 8;
  bmp.colours = 256;
  CMyDIB indexed;
  ASSERT_TRUE(fixture::ReadPicture(dir, bmp, &indexed));
  // Four rows of 8 bytes. Rows of 24 bytes would need 96 and run past the 32 that are there.
  const Bytes bits(indexed.m_pBits, indexed.m_pBits + 32);
  EXPECT_TRUE(indexed.CopyRows(1));
  EXPECT_TRUE(indexed.CopyRows(2));
  EXPECT_EQ(bits, Bytes(indexed.m_pBits, indexed.m_pBits + 32));
}

}  // namespace
