#!/usr/bin/env bash
# End to end: Quenvale.exe under Wine in a new directory with two sample pictures; Enter
# presses Compute; the screen is captured and each frame compared with what GDI draws there of
# the expected picture: the first picture as stored on the left, its dither over the second on
# the right; Escape ends the program.
# Usage: compute_e2e.sh QUENVALE_EXE EXPECTED_FRAME_EXE   (WINEPREFIX and DISPLAY set)
set -euo pipefail
exe=$1
expected_frame=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/quenvale.sh"
work=${QUENVALE_E2E_DIR:-$(mktemp -d)}
cleanup() {
  [ -n "$quenvale_pid" ] && kill "$quenvale_pid" 2>/dev/null
  [ -n "${QUENVALE_E2E_DIR:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# check_frame NAME X Y WIDTH HEIGHT: the frame NAME at that place on screen.png shows NAME.bmp
# where GDI draws; the pixels it leaves alone (magenta in NAME.bmp) show what was there before,
# on the screen as in the expected picture.
check_frame() {
  local name=$1 x=$2 y=$3 width=$4 height=$5
  echo "$name frame: ${width}x${height} at $x,$y"
  convert screen.png -crop "${width}x${height}+$x+$y" +repage "$name-shown.png"
  convert "$name.bmp" "$name-wanted.png"
  convert "$name-wanted.png" -fill black +opaque '#FF00FF' -fill white -opaque '#FF00FF' \
          "$name-undrawn.png"
  convert "$name-shown.png" "$name-wanted.png" "$name-undrawn.png" -composite "$name-drawn.png"
  local drawn differing
  drawn=$(convert "$name-undrawn.png" -format '%[fx:int(w*h*(1-mean)+0.5)]' info:)
  differing=$(compare -metric AE "$name-drawn.png" "$name-wanted.png" null: 2>&1 || true)
  echo "$name frame: pixels drawn: $drawn; of them, differing from the expected one: $differing"
  [ "$drawn" -ge $((510 * (height - 2))) ] || fail "GDI draws too little of the $name frame"
  [ "$differing" = "0" ] || fail "the $name frame does not show the expected picture"
}

python3 "$root/tools/make_pictures.py" "$work"
cd "$work"
start_quenvale "$exe" || fail "the dialog did not appear"
press_key Return
sleep 1
import -window root screen.png

places=$("$root/scripts/wine-run" "$expected_frame" left.bmp right.bmp | tr -d "\r")
[ "$(wc -l <<<"$places")" -eq 2 ] || fail "expected_frame gave no frames: $places"
check_frame left $(sed -n 1p <<<"$places")
check_frame right $(sed -n 2p <<<"$places")

press_key Escape
wait_quenvale_end || fail "Escape did not end the program"
echo "PASS"
