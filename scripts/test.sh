#!/usr/bin/env bash
# The test command: installs what is missing, builds Quenvale both ways (the Windows build and
# the native sanitizer build) and runs every test. Exits non-zero when anything failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/build.sh"
. "$root/scripts/display.sh"

"$root/scripts/setup.sh" || exit 1
build_windows || exit 1
build_native || exit 1

export WINEPREFIX=$win32_dir/wineprefix
cleanup() {
  "$root/scripts/wine-run" --stop >/dev/null 2>&1
  stop_display
}
trap cleanup EXIT
start_display || exit 1
"$root/scripts/wine-run" --start || exit 1

log=$(mktemp)
status=0
for dir in "$win32_dir" "$native_dir"; do
  echo "== tests of $(basename "$dir")"
  ctest --test-dir "$dir" -j "$(nproc)" --output-on-failure --timeout 300 2>&1 | tee "$log.run"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  # A run that could not count its tests (one failed to list them) counts as one failure.
  grep -qE '^[0-9]+% tests passed' "$log.run" || echo "100% tests passed, 1 tests failed out of 1" >> "$log"
  cat "$log.run" >> "$log"
done

passed=0 failed=0
while read -r p f; do
  passed=$((passed + p)); failed=$((failed + f))
done < <(sed -nE 's/^[0-9]+% tests passed, ([0-9]+) tests failed out of ([0-9]+)$/\2 \1/p' "$log" |
         awk '{ print $1 - $2, $2 }')
rm -f "$log" "$log.run"
[ $((passed + failed)) -gt 0 ] || status=1
echo "tests: $passed passed, $failed failed"
exit $status
