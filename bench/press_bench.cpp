// Times what one press of Compute costs between its two drawings: open and read both files
// into new objects, rows in, grey, dither, rows back, delete the objects, close the files.
// Blocks are allocated afresh at every press, as the command allocates them. Each stage and the
// whole are printed in milliseconds and as a ratio to one memcpy pass over the same bytes
// between two blocks already touched, timed right before each press; medians and quartiles.
//
//   press_bench [--rounds N]                       colour and grey, 512 x 512 and 4096 x 4096
//   press_bench --picture PATH SIZE colour|grey|canvas   writes that picture and exits
//
// Builds natively (scripts/bench.sh) and as a 32-bit Windows program run under Wine.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifndef _WIN32
#include <malloc.h>
#include <sys/resource.h>
#endif

#include "bmpfixture.h"
#include "press.h"

namespace {

using press::Picture;

struct Case {
  Picture picture;
  const char* name;
  int size;
};

const Case kCases[] = {{Picture::kColour, "colour", 512},
                       {Picture::kGrey, "grey", 512},
                       {Picture::kColour, "colour", 4096},
                       {Picture::kGrey, "grey", 4096}};
constexpr int kCaseCount = int(sizeof kCases / sizeof kCases[0]);

// Lines printed after the stages, measured beside each press but not part of it.
enum Extra { kWhole, kFreshCopy, kFileReads, kExtraCount };
const char* const kExtraNames[kExtraCount] = {
    "whole press",
    "for comparison: memcpy into a new block",
    "for comparison: both files read into old blocks",
};
constexpr int kLineCount = press::kStageCount + kExtraCount;

volatile uint8_t g_sink;

// Keeps the compiler from dropping or moving stores to memory across this point.
void Barrier() { asm volatile("" ::: "memory"); }

std::size_t PassBytes(int size) { return 3 * std::size_t(size) * std::size_t(size); }

// Minor page faults of this process so far (0 where the system does not say).
long MinorFaults() {
#ifdef _WIN32
  return 0;
#else
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
#endif
}

uint64_t Checksum(const CMyDIB& dib) {
  const uint64_t n = DibPixelSize(dib.m_pBMI->bmiHeader);
  uint64_t sum = 14695981039346656037ull;
  for (uint64_t i = 0; i < n; ++i) sum = (sum ^ dib.m_pBits[i]) * 1099511628211ull;
  return sum;
}

// The samples of one case: per press, every line in seconds and as a ratio to its pass.
struct Samples {
  std::vector<double> pass;
  std::vector<double> seconds[kLineCount];
  std::vector<double> ratio[kLineCount];
  std::vector<double> faults;
  uint64_t checksum = 0;
};

std::filesystem::path FileOf(const fixture::ScratchDir& dir, const Case& c, const char* name) {
  return dir.path() / (std::to_string(c.size) + c.name + "-" + name);
}

// Both files' pixel bytes read through CFile into blocks that are already touched.
double TimeFileReads(const fixture::ScratchDir& dir, const Case& c, std::vector<uint8_t>* into) {
  const double start = press::Now();
  for (const char* name : {"source.bmp", "canvas.bmp"}) {
    CFile file;
    if (!file.Open(FileOf(dir, c, name).wstring().c_str(), CFile::modeRead)) std::abort();
    file.Seek(54, CFile::begin);
    file.Read(into->data(), UINT(into->size()));
    file.Close();
  }
  return press::Now() - start;
}

// One press of case c with everything measured beside it, added to *s.
void Sample(const fixture::ScratchDir& dir, const Case& c, Samples* s) {
  const std::size_t n = PassBytes(c.size);
  static std::vector<uint8_t> from, to;
  if (from.size() != n) {
    from.assign(n, 1);
    to.assign(n, 2);
  }
  // The second of two passes: for a picture that fits the caches, a pass over warm blocks.
  std::memcpy(to.data(), from.data(), n);
  Barrier();
  const double p0 = press::Now();
  std::memcpy(to.data(), from.data(), n);
  Barrier();
  const double pass = press::Now() - p0;

  press::Stamps stamps;
  const long faults = MinorFaults();
  if (!press::Press(FileOf(dir, c, "source.bmp"), FileOf(dir, c, "canvas.bmp"), &stamps)) {
    std::fprintf(stderr, "press_bench: the press did not work on its pictures\n");
    std::exit(1);
  }
  s->faults.push_back(double(MinorFaults() - faults));

  uint8_t* fresh = new uint8_t[n];
  const double f0 = press::Now();
  std::memcpy(fresh, from.data(), n);
  Barrier();
  const double freshCopy = press::Now() - f0;
  g_sink = fresh[n - 1];
  delete[] fresh;

  double seconds[kLineCount];
  for (int i = 0; i < press::kStageCount; ++i) seconds[i] = stamps.at[i + 1] - stamps.at[i];
  seconds[press::kStageCount + kWhole] = stamps.at[press::kStageCount] - stamps.at[0];
  seconds[press::kStageCount + kFreshCopy] = freshCopy;
  seconds[press::kStageCount + kFileReads] = TimeFileReads(dir, c, &to);
  s->pass.push_back(pass);
  for (int i = 0; i < kLineCount; ++i) {
    s->seconds[i].push_back(seconds[i]);
    s->ratio[i].push_back(seconds[i] / pass);
  }
}

struct Quartiles {
  double q1, median, q3;
};

Quartiles QuartilesOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  auto at = [&](double q) { return v[std::size_t(q * double(v.size() - 1) + 0.5)]; };
  return {at(0.25), at(0.5), at(0.75)};
}

void PrintCase(const Case& c, const Samples& s) {
  const Quartiles pass = QuartilesOf(s.pass);
  std::printf("\n%s %d x %d: %zu bytes a pass, memcpy pass %.3f ms [%.3f-%.3f], %zu presses\n",
              c.name, c.size, c.size, PassBytes(c.size), pass.median * 1e3, pass.q1 * 1e3,
              pass.q3 * 1e3, s.pass.size());
  std::printf("  %-50s %24s %20s\n", "stage", "ms", "memcpy passes");
  for (int i = 0; i < kLineCount; ++i) {
    const char* name = i < press::kStageCount ? press::kStageNames[i]
                                              : kExtraNames[i - press::kStageCount];
    const Quartiles ms = QuartilesOf(s.seconds[i]);
    const Quartiles ratio = QuartilesOf(s.ratio[i]);
    std::printf("  %-50s %8.3f [%6.3f-%7.3f] %6.2f [%5.2f-%5.2f]\n", name, ms.median * 1e3,
                ms.q1 * 1e3, ms.q3 * 1e3, ratio.median, ratio.q1, ratio.q3);
  }
#ifndef _WIN32
  std::printf("  minor page faults a press: %.0f (4 new blocks of %zu bytes are %zu pages)\n",
              QuartilesOf(s.faults).median, PassBytes(c.size),
              4 * ((PassBytes(c.size) + 4095) / 4096));
#endif
  std::printf("  result checksum %016llx\n", static_cast<unsigned long long>(s.checksum));
}

int WritePicture(const char* path, int size, const char* kind) {
  const std::string k = kind;
  if (size <= 0 || (k != "colour" && k != "grey" && k != "canvas")) return 2;
  const Picture picture = k == "colour" ? Picture::kColour
                          : k == "grey" ? Picture::kGrey
                                        : Picture::kCanvas;
  press::WriteFile(path, press::MakeBmp(picture, size));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--picture") == 0)
    return WritePicture(argv[2], std::atoi(argv[3]), argv[4]);
  int rounds = 15;
  if (argc == 3 && std::strcmp(argv[1], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[2]));
  else if (argc != 1) {
    std::fprintf(stderr, "usage: press_bench [--rounds N] | --picture PATH SIZE colour|grey|canvas\n");
    return 2;
  }
#ifndef _WIN32
  // A fixed threshold: every pixel block is mapped afresh at new and unmapped at delete, as
  // the Windows heap does with blocks this large. glibc would otherwise raise the threshold
  // after the first free and keep 512 x 512 blocks in its heap.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif

  fixture::ScratchDir dir;
  Samples samples[kCaseCount];
  for (int i = 0; i < kCaseCount; ++i) {
    const Case& c = kCases[i];
    press::WriteFile(FileOf(dir, c, "source.bmp"), press::MakeBmp(c.picture, c.size));
    press::WriteFile(FileOf(dir, c, "canvas.bmp"), press::MakeBmp(Picture::kCanvas, c.size));
    // One press before the rounds, for the checksum of its result.
    press::Press(FileOf(dir, c, "source.bmp"), FileOf(dir, c, "canvas.bmp"), nullptr,
                 [&](const CMyDIB& dib) { samples[i].checksum = Checksum(dib); });
  }
  // The cases in turn, so that a change in the machine's load touches all of them alike.
  for (int round = 0; round < rounds; ++round)
    for (int i = 0; i < kCaseCount; ++i)
      for (int k = 0; k < (kCases[i].size < 1024 ? 20 : 1); ++k) Sample(dir, kCases[i], &samples[i]);

  std::printf("press_bench, %d-bit %s: one press of Compute without its drawings, blocks "
              "allocated afresh.\n",
              int(8 * sizeof(void*)),
#ifdef _WIN32
              "Windows program");
#else
              "native program");
#endif
  std::printf("Unit: one memcpy pass over one picture's pixel bytes between two blocks already "
              "touched, timed before each press.\nMedian [interquartile range] over %d rounds "
              "of the cases in turn (20 presses a round at 512 x 512, 1 at 4096 x 4096).\n",
              rounds);
  for (int i = 0; i < kCaseCount; ++i) PrintCase(kCases[i], samples[i]);
  return 0;
}
