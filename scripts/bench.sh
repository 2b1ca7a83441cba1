#!/usr/bin/env bash
# Builds the pipeline benchmark natively, optimised and without sanitizers, under build/bench,
# and runs it. Extra arguments go to the benchmark (Google Benchmark flags, e.g.
# --benchmark_filter=4096).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bench_dir=${QUENVALE_BENCH_DIR:-$root/build/bench}

cmake -S "$root" -B "$bench_dir" -DCMAKE_BUILD_TYPE=Release -DQUENVALE_SANITIZE=OFF \
      -DQUENVALE_BENCHMARKS=ON >/dev/null
cmake --build "$bench_dir" -j "$(nproc)" --target pipeline_bench
exec "$bench_dir/bench/pipeline_bench" "$@"
