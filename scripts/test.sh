#!/usr/bin/env bash
# The test command: installs what is missing, builds Quenvale both ways (the Windows build and
# the native sanitizer build) and the fuzz targets, and runs every test, the fuzz targets on
# their saved corpora. Exits non-zero when anything failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/build.sh"
. "$root/scripts/display.sh"

"$root/scripts/setup.sh" || exit 1
build_windows || exit 1
build_native || exit 1
build_fuzz || exit 1

export WINEPREFIX=$win32_dir/wineprefix
cleanup() {
  "$root/scripts/wine-run" --stop >/dev/null 2>&1
  stop_display
}
trap cleanup EXIT
start_display || exit 1
"$root/scripts/wine-run" --start || exit 1

# ctest's exit status decides, and its own summary is what shows: it fails too when a test
# program cannot list its tests. The fuzz build's tests replay the saved corpora.
status=0
for dir in "$win32_dir" "$native_dir" "$fuzz_dir"; do
  echo "== tests of $(basename "$dir")"
  ctest --test-dir "$dir" -j "$(nproc)" --output-on-failure --timeout 300 --no-tests=error ||
    status=1
done
exit $status
