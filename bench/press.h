// One press of Compute without its two drawings, as the command does it (open both files, read
// them into new objects, rows in, grey, dither, rows back, delete the objects, close the
// files), with the time at every stage; and the pictures the benchmarks run it on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "mydib.h"

namespace press {

// A source picture for the benchmarks, size x size, 24 bits: kColour has colour gradients, a
// brighter disc and grain; kGrey is the same picture's grey (B = G = R); kCanvas is grey grain,
// the second file of every press.
enum class Picture { kColour, kGrey, kCanvas };

// The whole BMP file of that picture.
std::vector<uint8_t> MakeBmp(Picture picture, int size);
void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// The stages of one press, in order; Stamps::at[i] is the time before stage i, and
// at[kStageCount] the time after the last.
enum Stage { kOpen, kReadFirst, kReadSecond, kRowsIn, kGrey, kDither, kRowsBack, kRelease,
             kStageCount };
extern const char* const kStageNames[kStageCount];

struct Stamps {
  double at[kStageCount + 1];
};

// Seconds on a monotonic clock (QueryPerformanceCounter on Windows).
double Now();

// Runs one press on the two files. Stamps the stages when stamps is given, and hands the
// dithered second picture to result (when given) before it is deleted; the time result takes
// counts in rows back.
// FALSE, with nothing worked on, when a file does not open or the pair is not one the command
// works on.
bool Press(const std::filesystem::path& source, const std::filesystem::path& canvas,
           Stamps* stamps, const std::function<void(const CMyDIB&)>& result = nullptr);

}  // namespace press
