// Times the Compute command's pipeline without drawing: read both files, rows into the working
// copies, grey, dither, rows back. Every stage and the whole are printed as a ratio to one
// memcpy pass over the same number of bytes, measured in the same run.
//
//   pipeline_bench [benchmark flags]          the stages on 512 x 512 and 4096 x 4096 pictures
//   pipeline_bench --picture PATH SIZE        writes the generated source picture and exits
//   pipeline_bench --pipeline SRC CANVAS N    times the whole pipeline on two files, best of N
//
// Freed blocks stay in the process (KeepFreedBlocks), as buffers a memcpy pass is timed on are
// mapped already; what the first touch of fresh pages costs is printed beside.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "greydither.h"
#include "mydib.h"

namespace {

namespace fs = std::filesystem;

// The Compute command's threshold matrix.
const int aryQuenvale[3][3] = {{28, 255, 57}, {142, 113, 227}, {170, 198, 85}};

// --- Pictures of our own -------------------------------------------------------------------

// An integer hash, for the grain.
uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  return x ^ (x >> 16);
}

uint8_t Clamp(int v) { return static_cast<uint8_t>(std::min(255, std::max(0, v))); }

// A photograph stand-in: colour gradients across the picture, a brighter disc, and grain.
// Kind 0 is the source picture, kind 1 the canvas (grey grain).
std::vector<uint8_t> MakeBmp(int size, int kind) {
  const uint32_t stride = (3u * size + 3) / 4 * 4;
  const uint32_t pixels = stride * uint32_t(size);
  std::vector<uint8_t> file(54 + pixels);
  auto put16 = [&](std::size_t at, uint16_t v) { std::memcpy(&file[at], &v, 2); };
  auto put32 = [&](std::size_t at, uint32_t v) { std::memcpy(&file[at], &v, 4); };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, uint32_t(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(size));
  put32(22, uint32_t(size));
  put16(26, 1);
  put16(28, 24);
  put32(34, pixels);
  for (int row = 0; row < size; ++row) {
    uint8_t* p = &file[54 + std::size_t(row) * stride];
    for (int x = 0; x < size; ++x, p += 3) {
      const int u = x * 256 / size, v = row * 256 / size;
      const int grain = int(Hash(uint32_t(row) * 40503u + uint32_t(x) + 977u * kind) & 31) - 16;
      const int dx = u - 96, dy = v - 160;
      const int disc = dx * dx + dy * dy < 2500 ? 60 : 0;
      if (kind == 0) {
        p[0] = Clamp(255 - u + grain);                 // blue
        p[1] = Clamp((u + v) / 2 + disc + grain);      // green
        p[2] = Clamp(v + grain / 2);                   // red
      } else {
        p[0] = p[1] = p[2] = Clamp(128 + grain);
      }
    }
  }
  return file;
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The two input files of one size, written once into a directory of the run's own.
struct Inputs {
  fs::path source, canvas;
};

fs::path ScratchDir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("quenvale-bench-" + std::to_string(getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

const Inputs& InputsOf(int size) {
  static std::map<int, Inputs> made;
  auto it = made.find(size);
  if (it != made.end()) return it->second;
  Inputs in;
  in.source = ScratchDir() / ("QV_01-" + std::to_string(size) + ".bmp");
  in.canvas = ScratchDir() / ("QV_02-" + std::to_string(size) + ".bmp");
  WriteFile(in.source, MakeBmp(size, 0));
  WriteFile(in.canvas, MakeBmp(size, 1));
  return made.emplace(size, in).first->second;
}

// --- The pipeline ----------------------------------------------------------------------------

bool ReadDib(const fs::path& path, CMyDIB* dib) {
  CFile file;
  if (!file.Open(path.wstring().c_str(), CFile::modeRead)) return false;
  return dib->Read(&file) == TRUE;
}

// The whole road of one command, without the drawing.
bool RunPipeline(const fs::path& source, const fs::path& canvas) {
  CMyDIB* pDIB1 = new CMyDIB;
  CMyDIB* pDIB2 = new CMyDIB;
  const bool read = ReadDib(source, pDIB1) && ReadDib(canvas, pDIB2);
  if (read) {
    pDIB1->CopyRows(1);
    pDIB2->CopyRows(1);
    ConvertToGrey(pDIB1);
    DitherWithMatrix(pDIB1, pDIB2, aryQuenvale);
    pDIB1->CopyRows(2);
    pDIB2->CopyRows(2);
    benchmark::DoNotOptimize(pDIB2->m_pBits[0]);
  }
  delete pDIB1;
  delete pDIB2;
  return read;
}

std::size_t PassBytes(int size) { return 3 * std::size_t(size) * std::size_t(size); }

// --- The benchmark -----------------------------------------------------------------------------

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// What an iteration measures, in the order of the pipeline; the last two are for comparison
// and not part of it.
struct Stage {
  const char* key;
  const char* label;
};

const Stage kStages[] = {
    {"read", "read both files"},
    {"rows_in", "rows in, both (CopyRows 1)"},
    {"grey", "grey"},
    {"dither", "dither"},
    {"rows_back", "rows back, both (CopyRows 2)"},
    {"whole", "whole pipeline"},
    {"grey_again", "grey of a grey picture (not in the pipeline)"},
    {"fresh_pages", "memcpy into fresh pages (not in the pipeline)"},
};
constexpr int kStageCount = int(sizeof kStages / sizeof kStages[0]);

// Each iteration times one memcpy pass and, right after it, one run of the pipeline with its
// stages timed in place, so that both see the machine in the same state; every stage is then
// counted as a ratio to that pass. Afterwards it converts the (now grey) first picture once
// more, the case of a grey source, and copies a pass into pages just taken from the system.
void BM_Pipeline(benchmark::State& state) {
  const int size = int(state.range(0));
  const Inputs& in = InputsOf(size);
  const std::size_t n = PassBytes(size);
  std::vector<uint8_t> from(n, 1), to(n, 2);
  double ratios[kStageCount] = {}, millis[kStageCount] = {}, passMillis = 0;

  for (auto _ : state) {
    // The second of two passes: for pictures that fit the caches, a pass over warm buffers.
    std::memcpy(to.data(), from.data(), n);
    benchmark::ClobberMemory();
    const auto t0 = Clock::now();
    std::memcpy(to.data(), from.data(), n);
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();

    CMyDIB* pDIB1 = new CMyDIB;
    CMyDIB* pDIB2 = new CMyDIB;
    Clock::time_point t[6];
    t[0] = Clock::now();
    if (!ReadDib(in.source, pDIB1) || !ReadDib(in.canvas, pDIB2)) {
      state.SkipWithError("cannot read the pictures");
      delete pDIB1;
      delete pDIB2;
      break;
    }
    t[1] = Clock::now();
    pDIB1->CopyRows(1);
    pDIB2->CopyRows(1);
    t[2] = Clock::now();
    ConvertToGrey(pDIB1);
    t[3] = Clock::now();
    DitherWithMatrix(pDIB1, pDIB2, aryQuenvale);
    t[4] = Clock::now();
    pDIB1->CopyRows(2);
    pDIB2->CopyRows(2);
    t[5] = Clock::now();
    benchmark::DoNotOptimize(pDIB2->m_pBits[0]);

    const auto g0 = Clock::now();
    ConvertToGrey(pDIB1);
    const auto g1 = Clock::now();
    delete pDIB1;
    delete pDIB2;

    void* fresh = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (fresh == MAP_FAILED) std::abort();
    const auto f0 = Clock::now();
    std::memcpy(fresh, from.data(), n);
    benchmark::ClobberMemory();
    const auto f1 = Clock::now();
    munmap(fresh, n);

    const double pass = Seconds(t0, t1);
    const double times[kStageCount] = {Seconds(t[0], t[1]), Seconds(t[1], t[2]),
                                       Seconds(t[2], t[3]), Seconds(t[3], t[4]),
                                       Seconds(t[4], t[5]), Seconds(t[0], t[5]),
                                       Seconds(g0, g1),     Seconds(f0, f1)};
    for (int i = 0; i < kStageCount; ++i) {
      ratios[i] += times[i] / pass;
      millis[i] += times[i] * 1e3;
    }
    passMillis += pass * 1e3;
    state.SetIterationTime(times[5]);
  }
  for (int i = 0; i < kStageCount; ++i) {
    const auto average = benchmark::Counter::kAvgIterations;
    state.counters[kStages[i].key] = benchmark::Counter(ratios[i], average);
    state.counters[std::string(kStages[i].key) + "_ms"] = benchmark::Counter(millis[i], average);
  }
  state.counters["memcpy_ms"] = benchmark::Counter(passMillis, benchmark::Counter::kAvgIterations);
}

const int kSizes[] = {512, 4096};

// Passes the runs on to the console and keeps the counters of each size's median.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_None) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (median || run.repetitions <= 1) medians[run.run_name.args] = run.counters;
    }
  }
  std::map<std::string, benchmark::UserCounters> medians;
};

void PrintRatios(const RatioReporter& reporter) {
  for (int size : kSizes) {
    auto it = reporter.medians.find(std::to_string(size));
    if (it == reporter.medians.end()) continue;
    const benchmark::UserCounters& c = it->second;
    auto value = [&](const std::string& key) {
      auto found = c.find(key);
      return found == c.end() ? 0.0 : double(found->second);
    };
    std::printf("\n%d x %d: %zu bytes a pass, one memcpy pass %.3f ms (medians)\n", size, size,
                PassBytes(size), value("memcpy_ms"));
    std::printf("  %-46s %10s %14s\n", "stage", "ms", "memcpy passes");
    for (const Stage& stage : kStages) {
      std::printf("  %-46s %10.3f %14.2f\n", stage.label, value(std::string(stage.key) + "_ms"),
                  value(stage.key));
    }
  }
  std::printf("\nTarget: the whole pipeline at most 8 memcpy passes on 4096 x 4096.\n");
}

// --- Modes for the comparison script ---------------------------------------------------------

int WritePicture(const char* path, int size) {
  if (size <= 0) return 2;
  WriteFile(path, MakeBmp(size, 0));
  return 0;
}

int TimePipeline(const char* source, const char* canvas, int runs) {
  double best = 1e300;
  for (int i = 0; i < std::max(1, runs); ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (!RunPipeline(source, canvas)) {
      std::fprintf(stderr, "pipeline_bench: cannot read %s or %s\n", source, canvas);
      return 1;
    }
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                              .count());
  }
  std::printf("%.6f\n", best);
  return 0;
}

// Keeps freed blocks in the process for the next allocation, so that every stage, the reads
// included, works in memory that is already mapped, as the memcpy pass does. The first touch
// of fresh pages is measured on its own (fresh_pages).
void KeepFreedBlocks() {
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, INT32_MAX);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--picture") == 0)
    return WritePicture(argv[2], std::atoi(argv[3]));
  KeepFreedBlocks();
  if (argc == 5 && std::strcmp(argv[1], "--pipeline") == 0)
    return TimePipeline(argv[2], argv[3], std::atoi(argv[4]));

  for (int size : kSizes) {
    benchmark::RegisterBenchmark("pipeline", BM_Pipeline)
        ->Arg(size)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->MinTime(size > 1000 ? 1.0 : 0.5)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios(reporter);
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(ScratchDir(), ignored);
  return 0;
}
