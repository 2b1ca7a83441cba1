#!/usr/bin/env bash
# End to end: Quenvale.exe under Wine in a new directory with two sample pictures; Enter
# presses Compute; the screen is captured and the right frame compared with what GDI draws of
# the expected dither; Escape ends the program.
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

python3 "$root/tools/make_pictures.py" "$work"
cd "$work"
start_quenvale "$exe" || { echo "FAIL: the dialog did not appear"; exit 1; }
press_key Return
sleep 1
import -window root screen.png

read -r x y width height < <("$root/scripts/wine-run" "$expected_frame" expected.bmp | tr -d "\r")
echo "right frame: ${width}x${height} at $x,$y"
# Compare where GDI draws; the pixels it leaves alone (magenta in expected.bmp) show what was
# there before, on the screen as in the expected picture.
convert screen.png -crop "${width}x${height}+$x+$y" +repage shown.png
convert expected.bmp wanted.png
convert wanted.png -fill black +opaque '#FF00FF' -fill white -opaque '#FF00FF' undrawn.png
convert shown.png wanted.png undrawn.png -composite shown-drawn.png
drawn=$(convert undrawn.png -format '%[fx:int(w*h*(1-mean)+0.5)]' info:)
differing=$(compare -metric AE shown-drawn.png wanted.png null: 2>&1 || true)
echo "pixels drawn: $drawn; of them, differing from the expected dither: $differing"
[ "$drawn" -ge $((510 * (height - 2))) ] || { echo "FAIL: GDI draws too little of the frame"; exit 1; }
[ "$differing" = "0" ] || { echo "FAIL: the right frame does not show the expected dither"; exit 1; }

press_key Escape
wait_quenvale_end || { echo "FAIL: Escape did not end the program"; exit 1; }
echo "PASS"
