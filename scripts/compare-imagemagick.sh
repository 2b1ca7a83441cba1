#!/usr/bin/env bash
# Times ImageMagick's grey conversion and 3 x 3 ordered dither against our pipeline (read both
# files, rows in, grey, dither, rows back) on the same generated 4096 x 4096 picture, in one
# run, and prints the ratio. Builds the benchmark program first, as scripts/bench.sh does.
#
# ImageMagick is timed as a whole command (start, read, convert, dither), writing to its null:
# format so that it encodes nothing, with its default threads and again with one thread. Ours
# (one thread, two files read) is timed twice: the pipeline in a process that has run it
# before, its blocks already mapped, and a new process running it once, which also pays for
# the first touch of every fresh page, as a command does. Each is the best of several runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bench_dir=${QUENVALE_BENCH_DIR:-$root/build/bench}
runs=${RUNS:-5}

command -v convert >/dev/null || { echo "compare-imagemagick: convert (imagemagick) is missing" >&2; exit 1; }
cmake -S "$root" -B "$bench_dir" -DCMAKE_BUILD_TYPE=Release -DQUENVALE_SANITIZE=OFF \
      -DQUENVALE_BENCHMARKS=ON >/dev/null
cmake --build "$bench_dir" -j "$(nproc)" --target pipeline_bench >/dev/null
bench=$bench_dir/bench/pipeline_bench

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" --picture "$work/QV_01.bmp" 4096
cp "$work/QV_01.bmp" "$work/QV_02.bmp"

# Best wall-clock seconds of $runs runs of the command.
best_of() {
  local times= start end
  for _ in $(seq "$runs"); do
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    times="$times $start $end"
  done
  echo "$times" | awk '{ for (i = 1; i < NF; i += 2) { t = $(i + 1) - $i; if (i == 1 || t < b) b = t } print b }'
}

dither=(-colorspace Rec601Luma -ordered-dither o3x3 null:)
echo "$(convert -version | head -n 1)"
im=$(best_of convert "$work/QV_01.bmp" "${dither[@]}")
im1=$(best_of convert -limit thread 1 "$work/QV_01.bmp" "${dither[@]}")
ours=$("$bench" --pipeline "$work/QV_01.bmp" "$work/QV_02.bmp" "$runs")
ours_new=$(best_of "$bench" --pipeline "$work/QV_01.bmp" "$work/QV_02.bmp" 1)

awk -v runs="$runs" -v im="$im" -v im1="$im1" -v ours="$ours" -v new="$ours_new" \
    -v threads="$(convert -list resource | awk '/Thread/ { print $2 }')" 'BEGIN {
  printf "4096 x 4096, best of %d runs each\n", runs
  printf "  %-66s %8.1f ms\n", "ImageMagick -colorspace Rec601Luma -ordered-dither o3x3, " threads " threads", im * 1000
  printf "  %-66s %8.1f ms\n", "the same, -limit thread 1", im1 * 1000
  printf "  %-66s %8.1f ms\n", "ours: reads, rows in, grey, dither, rows back, in a running process", ours * 1000
  printf "  %-66s %8.1f ms\n", "ours: a new process running that once", new * 1000
  printf "ratio ImageMagick / ours, running process: %.1f (ImageMagick on one thread: %.1f)\n", im / ours, im1 / ours
  printf "ratio ImageMagick / ours, new processes:   %.1f (ImageMagick on one thread: %.1f)\n", im / new, im1 / new
  printf "target: ours at least 10 times faster\n"
}'
