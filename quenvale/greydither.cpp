#include "greydither.h"

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

// Both steps treat a working copy as what it is: rows of 3 x width bytes with nothing between
// them, so pixel (x, y) at 3x + 3yW is pixel yW + x of one run of W x H pixels. Indices are
// kept in size_t; for every picture a read can hold they equal the int ones of the formula.

namespace {

bool IsWorkable(const CMyDIB* dib) {
  return dib != nullptr && HoldsWorkingCopy(*dib) && dib->m_pBMI->bmiHeader.biBitCount == 24;
}

std::size_t PixelCount(const CMyDIB& dib) {
  const BITMAPINFOHEADER& header = dib.m_pBMI->bmiHeader;
  return std::size_t(header.biWidth) * std::size_t(header.biHeight);
}

// --- Grey ----------------------------------------------------------------------------------

// The grey value of one pixel as defined: both products, their sum, the third product and the
// final sum each rounded to double in this order, then truncated toward zero.
BYTE GreyOf(BYTE b, BYTE g, BYTE r) {
  double grey = 0.299 * r + 0.587 * g;
  grey = grey + 0.114 * b;
  return static_cast<BYTE>(static_cast<int>(grey));
}

void GreyScalar(BYTE* p, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i, p += 3) p[0] = p[1] = p[2] = GreyOf(p[0], p[1], p[2]);
}

// The fast path. With S = 299 R + 587 G + 114 B, the double value differs from S / 1000 by
// less than 1e-12 (five roundings of numbers below 256, and weights within 2^-54 of their
// decimals). When S is not a multiple of 1000, S / 1000 lies at least 0.001 from the next
// integers, so the truncated double value is floor(S / 1000), which integer code computes
// exactly. When S is a multiple of 1000 the value sits on an integer and the roundings decide
// on which side: grey 1 comes to 0.9999999999999999, so to 0. For given R and G only one B in
// 0..255 makes S a multiple of 1000 (114 B mod 1000 repeats only every 500), so whether the
// double value falls short there is one flag per (R, G), worked out once with the double
// formula itself. Results are the same bytes as GreyScalar's for every possible pixel.
class Shortfalls {
 public:
  Shortfalls() : short_() {
    int blueFor[1000];  // the B whose 114 B has this remainder mod 1000, or -1
    for (int& b : blueFor) b = -1;
    for (int b = 0; b < 256; ++b) blueFor[114 * b % 1000] = b;
    for (int r = 0; r < 256; ++r) {
      for (int g = 0; g < 256; ++g) {
        const int b = blueFor[(1000 - (299 * r + 587 * g) % 1000) % 1000];
        if (b < 0) continue;
        const int exact = (299 * r + 587 * g + 114 * b) / 1000;
        short_[r << 8 | g] = GreyOf(BYTE(b), BYTE(g), BYTE(r)) < exact;
      }
    }
  }

  // 1 when the double value falls short of S / 1000 for this G | R << 8 and the B that makes
  // S a multiple of 1000.
  int At(int index) const { return short_[index]; }

 private:
  BYTE short_[65536];
};

const Shortfalls& ShortfallTable() {
  static const Shortfalls table;
  return table;
}

// Groups of four pixels, 12 bytes, each loaded as bytes 0-7 and 6-13 (so a group is taken
// while two bytes past it still belong to the working copy) and stored the same way. The main
// loop converts two groups at a time and loads the next two before it stores: a load that
// overlaps a store just made would wait for it to reach the cache, and the bytes the stores
// spill past a group (its 12 and 13) are the next group's first two, which that group has
// already loaded and rewrites. The last groups store those two bytes back as they were.
class GreyGroups {
 public:
  explicit GreyGroups(const Shortfalls& shortfalls) : shortfalls_(shortfalls) {}

  static __m128i Load(const BYTE* p) {
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 6)));
  }

  // Converts the two groups at p and p + 12, whose bytes 0-13 are in a and b.
  void ConvertTwo(BYTE* p, __m128i a, __m128i b) const {
    const __m128i sa = Sums(a), sb = Sums(b);
    __m128i qa = Quotients(sa), qb = Quotients(sb);
    const __m128i ma = Multiples(sa, qa), mb = Multiples(sb, qb);
    if (_mm_movemask_epi8(_mm_or_si128(ma, mb)) != 0) {
      qa = Corrected(qa, ma, a);
      qb = Corrected(qb, mb, b);
    }
    Store(p, qa, _mm_setzero_si128());
    Store(p + 12, qb, _mm_setzero_si128());
  }

  // Converts the group at p, whose bytes 0-13 are in u, and leaves its bytes 12 and 13 as u
  // has them.
  void ConvertLast(BYTE* p, __m128i u) const {
    const __m128i s = Sums(u);
    __m128i q = Quotients(s);
    const __m128i m = Multiples(s, q);
    if (_mm_movemask_epi8(m) != 0) q = Corrected(q, m, u);
    Store(p, q, _mm_and_si128(u, kept_));
  }

 private:
  // S of the four pixels, in lanes 0, 2, 1, 3: each lane first gets one pixel's B, G, R and
  // the next pixel's first byte.
  __m128i Sums(__m128i u) const {
    const __m128i px = _mm_castps_si128(_mm_shuffle_ps(
        _mm_castsi128_ps(u), _mm_castsi128_ps(_mm_srli_epi64(u, 24)), _MM_SHUFFLE(2, 0, 2, 0)));
    return _mm_add_epi32(_mm_madd_epi16(_mm_and_si128(px, low_bytes_), weights_br_),
                         _mm_madd_epi16(_mm_srli_epi16(px, 8), weights_g_));
  }

  // floor(S / 1000) = floor(floor(S / 8) / 125), and for every S up to 255000 that is
  // floor(S / 8) * 33555 >> 22, within 16-bit lanes.
  __m128i Quotients(__m128i s) const {
    return _mm_srli_epi16(_mm_mulhi_epu16(_mm_srli_epi32(s, 3), by125_), 6);
  }

  // All ones in the lanes whose S is 1000 times its quotient.
  __m128i Multiples(__m128i s, __m128i q) const {
    return _mm_cmpeq_epi32(s, _mm_madd_epi16(q, times1000_));
  }

  // The quotients less the shortfalls of the lanes in m. The pixels' G | R << 8 come from
  // the register (bytes 1-2, 4-5, 7-8 and 10-11 sit at 1, 4, 9 and 12 of u): in memory the
  // first two may still be overwritten by the group before.
  __m128i Corrected(__m128i q, __m128i m, __m128i u) const {
    const __m128i from1 = _mm_srli_si128(u, 1);
    const __m128i short_by = _mm_set_epi32(  // lanes 0, 2, 1, 3 again
        shortfalls_.At(_mm_extract_epi16(u, 6)), shortfalls_.At(_mm_extract_epi16(u, 2)),
        shortfalls_.At(_mm_extract_epi16(from1, 4)),
        shortfalls_.At(_mm_extract_epi16(from1, 0)));
    return _mm_sub_epi32(q, _mm_and_si128(m, short_by));
  }

  // Writes grey values q (lanes 0, 2, 1, 3) into all three bytes of the group's pixels, bytes
  // 0-11, and `spill` as bytes 12 and 13. g0 | g1 << 24 times 0x010101 is g0 g0 g0 g1 g1 g1.
  void Store(BYTE* p, __m128i q, __m128i spill) const {
    const __m128i grey = _mm_shuffle_epi32(q, _MM_SHUFFLE(3, 1, 2, 0));
    const __m128i pairs = _mm_or_si128(grey, _mm_srli_epi64(grey, 8));
    const __m128i out = _mm_or_si128(_mm_mul_epu32(pairs, triple_), spill);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), out);
    _mm_storeh_pi(reinterpret_cast<__m64*>(p + 6), _mm_castsi128_ps(out));
  }

  const Shortfalls& shortfalls_;
  const __m128i low_bytes_ = _mm_set1_epi32(0x00FF00FF);
  const __m128i weights_br_ = _mm_set1_epi32(299 << 16 | 114);  // words B, R
  const __m128i weights_g_ = _mm_set1_epi32(587);                // words G, next pixel's B
  const __m128i by125_ = _mm_set1_epi32(33555);
  const __m128i times1000_ = _mm_set1_epi32(1000);
  const __m128i triple_ = _mm_set1_epi32(0x010101);
  const __m128i kept_ = _mm_set_epi32(int(0xFFFF0000), 0, int(0xFFFF0000), 0);  // bytes 6, 7
};

void GreyFast(BYTE* p, std::size_t count) {
  const GreyGroups groups(ShortfallTable());
  std::size_t i = 0;
  if (count >= 9) {
    __m128i a = GreyGroups::Load(p), b = GreyGroups::Load(p + 12);
    for (; i + 17 <= count; i += 8, p += 24) {
      const __m128i nextA = GreyGroups::Load(p + 24), nextB = GreyGroups::Load(p + 36);
      groups.ConvertTwo(p, a, b);
      a = nextA;
      b = nextB;
    }
    groups.ConvertLast(p, a);
    groups.ConvertLast(p + 12, b);
    i += 8;
    p += 24;
  }
  for (; i + 5 <= count; i += 4, p += 12) groups.ConvertLast(p, GreyGroups::Load(p));
  GreyScalar(p, count - i);
}

// --- Dither --------------------------------------------------------------------------------

// One row of blocks' worth of a row: `length` bytes from the row start, the pixels of
// `cells` (the matrix row), in 16-byte chunks. Only the first byte of each pixel is read as
// its grey value; its result goes to all three bytes.
class RowDither {
 public:
  explicit RowDither(const int cells[3]) {
    // The thresholds of a chunk starting at a row offset of `phase` mod 9 (the 9-byte
    // pattern of a block row). Bytes that do not start a pixel get a threshold no byte
    // exceeds; cells below 0 are always exceeded, above 254 never.
    for (int phase = 0; phase < 9; ++phase) {
      int8_t threshold[16];
      int8_t always[16];
      for (int j = 0; j < 16; ++j) {
        const int at = (phase + j) % 9;
        const int cell = cells[at / 3];
        const bool first = at % 3 == 0;
        const int clamped = cell < 0 ? 0 : cell;
        threshold[j] = static_cast<int8_t>(!first || cell >= 255 ? 127 : clamped - 128);
        always[j] = static_cast<int8_t>(first && cell < 0 ? -1 : 0);
      }
      threshold_[phase] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(threshold));
      always_[phase] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(always));
    }
    for (int j = 0; j < 3; ++j) cells_[j] = cells[j];
  }

  // Writes white or black into bytes 0 to length - 1 of the row `out` from the grey row.
  void Run(const BYTE* grey, BYTE* out, std::size_t length) const {
    const __m128i sign = _mm_set1_epi8(char(0x80));  // unsigned order for the signed compare
    __m128i previous = _mm_setzero_si128();  // white marks of the chunk before
    std::size_t at = 0;
    // Each chunk starts 16 bytes, 7 mod 9, after the one before.
    for (int phase = 0; at + 16 <= length; at += 16, phase = phase >= 2 ? phase - 2 : phase + 7) {
      const __m128i v =
          _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(grey + at)), sign);
      // 0xFF at the first byte of each white pixel, then spread over its next two bytes,
      // also from the two last bytes of the chunk before.
      const __m128i white = _mm_or_si128(_mm_cmpgt_epi8(v, threshold_[phase]), always_[phase]);
      const __m128i spread = _mm_or_si128(
          _mm_or_si128(white, _mm_slli_si128(white, 1)),
          _mm_or_si128(_mm_slli_si128(white, 2),
                       _mm_or_si128(_mm_srli_si128(previous, 14), _mm_srli_si128(previous, 15))));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), spread);
      previous = white;
    }
    // The pixels from the one the chunks ended in; bytes the chunks wrote get the same values.
    Pixels(grey, out, at / 3, length);
  }

 private:
  bool White(const BYTE* grey, std::size_t pixel) const {
    return grey[3 * pixel] > cells_[pixel % 3];
  }

  // Pixels from `first` on, up to the one holding byte end - 1.
  void Pixels(const BYTE* grey, BYTE* out, std::size_t first, std::size_t end) const {
    for (std::size_t pixel = first; 3 * pixel < end; ++pixel) {
      const BYTE v = White(grey, pixel) ? 255 : 0;
      out[3 * pixel] = out[3 * pixel + 1] = out[3 * pixel + 2] = v;
    }
  }

  __m128i threshold_[9];
  __m128i always_[9];
  int cells_[3];
};

// Blocks along a side of n pixels: origins 0, 3, 6, ... while below n - 3.
std::size_t BlockCount(LONG n) { return n > 3 ? std::size_t(n - 1) / 3 : 0; }

}  // namespace

// 32-bit Windows keeps the stack 4-byte aligned, and the Compute command is reached from the
// system's window procedure: the vector code gets a 16-byte aligned frame of its own.
#if defined(__i386__)
#define QUENVALE_ALIGN_STACK __attribute__((force_align_arg_pointer))
#else
#define QUENVALE_ALIGN_STACK
#endif

QUENVALE_ALIGN_STACK void ConvertToGrey(CMyDIB* pDIB) {
  if (!IsWorkable(pDIB)) return;
  GreyFast(pDIB->m_pWorkBits, PixelCount(*pDIB));
}

QUENVALE_ALIGN_STACK void DitherWithMatrix(const CMyDIB* pGrey, CMyDIB* pTarget,
                                           const int aryMatrix[3][3]) {
  if (!IsWorkable(pGrey) || !IsWorkable(pTarget) || aryMatrix == nullptr) return;
  const BITMAPINFOHEADER& header = pGrey->m_pBMI->bmiHeader;
  const BITMAPINFOHEADER& target = pTarget->m_pBMI->bmiHeader;
  if (target.biWidth != header.biWidth || target.biHeight != header.biHeight) return;

  const std::size_t row = 3 * std::size_t(header.biWidth);
  const std::size_t length = 9 * BlockCount(header.biWidth);
  const std::size_t blockRows = BlockCount(header.biHeight);
  if (length == 0 || blockRows == 0) return;
  const RowDither cells[3] = {RowDither(aryMatrix[0]), RowDither(aryMatrix[1]),
                              RowDither(aryMatrix[2])};
  for (std::size_t y = 0; y < 3 * blockRows; ++y)
    cells[y % 3].Run(pGrey->m_pWorkBits + y * row, pTarget->m_pWorkBits + y * row, length);
}
