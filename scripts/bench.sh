#!/usr/bin/env bash
# Times one press of Compute stage by stage (bench/press_bench.cpp), natively and as the 32-bit
# Windows program under Wine: builds press_bench natively under build/bench (optimised, without
# the sanitizers) and press_bench.exe in the Windows build under build/win32, runs the one and
# then the other, and prints their tables with the machine's load before and after.
#
#   scripts/bench.sh [--native | --wine] [--rounds N]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/build.sh"

which=both
case "${1:-}" in
  --native | --wine) which=${1#--}; shift ;;
esac

"$root/scripts/setup.sh"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ "$which" != wine ]; then
  build_bench press_bench >/dev/null
  "$bench_dir/bench/press_bench" "$@"
fi
if [ "$which" != native ]; then
  build_windows press_bench >/dev/null
  export WINEPREFIX=$win32_dir/wineprefix
  trap '"$root/scripts/wine-run" --stop >/dev/null 2>&1 || true' EXIT
  "$root/scripts/wine-run" --start
  echo
  "$root/scripts/wine-run" "$win32_dir/bench/press_bench.exe" "$@"
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
