#!/usr/bin/env bash
# End to end: starts Quenvale.exe under Wine on the current X display, waits for its dialog,
# saves a screenshot of it and checks that the two frames and the two buttons are where the
# dialog template puts them, then presses Escape and checks that the program ends, with exit
# status 0.
#   screenshot_test.sh QUENVALE_EXE WINEPREFIX SCREENSHOT_PNG WINE_RUN
# The display (DISPLAY) is the test command's Xvfb; nothing else may draw on it meanwhile.
set -euo pipefail
exe=$1
export WINEPREFIX=$2
png=$3
wine_run=$4

fail() { echo "screenshot test: $*" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1 || fail "no X display (DISPLAY='${DISPLAY:-}')"
[ -f "$exe" ] || fail "no program at $exe"

# The program runs in an empty directory of its own: no input pictures, nothing to find.
work=$(mktemp -d)
program=
cleanup() {
  if [ -n "$program" ] && kill -0 "$program" 2>/dev/null; then
    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

cd "$work"
"$wine_run" "$exe" &
program=$!

# Its top-level window: the program's own (Wine gives the X window the process id), visible,
# with the caption "Quenvale".
window=
for _ in $(seq 200); do
  window=$(xdotool search --all --onlyvisible --pid "$program" --name '^Quenvale$' 2>/dev/null |
           head -n 1) || true
  [ -n "$window" ] && break
  if ! kill -0 "$program" 2>/dev/null; then
    status=0
    wait "$program" || status=$?
    program=
    fail "the program ended (status $status) without showing its dialog"
  fi
  sleep 0.1
done
[ -n "$window" ] || fail "no visible window captioned \"Quenvale\" after 20 s"

# The X window of a captioned Wine window is its client area (a window manager, if any, adds
# the caption around it).
geometry=$(xwininfo -id "$window")
field() { sed -nE "s/^ *$1: *(-?[0-9]+)$/\\1/p" <<<"$geometry"; }
left=$(field 'Absolute upper-left X') top=$(field 'Absolute upper-left Y')
width=$(field 'Width') height=$(field 'Height')
echo "screenshot test: window $window, client area ${width}x${height} at ($left, $top)"

mkdir -p "$(dirname "$png")"
checked=1
for _ in $(seq 20); do
  # Painting may still be going on right after the window shows: check until it holds.
  import -window root -crop "${width}x${height}+${left}+${top}" +repage "$png"
  if report=$(python3 - "$png" "$width" "$height" <<'EOF' 2>&1
"""Checks the dialog's client area in a screenshot against the dialog template.

The template is in dialog units; the system turns them into pixels with the dialog's base
units (x: a quarter of the font's average character width, y: an eighth of its height),
rounding each coordinate and each size on its own. The base units are measured here from the
client area, 666 x 269 dialog units, and every item's rectangle follows from them.
"""
import subprocess
import sys

path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])


def muldiv(a, b, c):
    """The system's MulDiv for non-negative numbers: a * b / c rounded half up."""
    return (2 * a * b + c) // (2 * c)


def base_units(pixels, units, divisor):
    for base in range(1, 64):
        if muldiv(units, base, divisor) == pixels:
            return base
    sys.exit(f"a client area of {pixels} pixels is {units} dialog units for no base unit")


bx = base_units(width, 666, 4)
by = base_units(height, 269, 8)
print(f"dialog base units {bx} x {by}")


def rect(x, y, cx, cy):
    """Pixel rectangle (left, top, right, bottom), right and bottom inclusive."""
    left, top = muldiv(x, bx, 4), muldiv(y, by, 8)
    return left, top, left + muldiv(cx, bx, 4) - 1, top + muldiv(cy, by, 8) - 1


ppm = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                     capture_output=True).stdout
fields = ppm.split(maxsplit=4)
w, h, data = int(fields[1]), int(fields[2]), fields[4]
if (w, h) != (width, height):
    sys.exit(f"screenshot is {w}x{h}, expected {width}x{height}")


def pixel(x, y):
    i = 3 * (y * w + x)
    return tuple(data[i:i + 3])


def luma(p):
    return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]


counts = {}
for i in range(0, len(data), 3):
    counts[data[i:i + 3]] = counts.get(data[i:i + 3], 0) + 1
background = tuple(max(counts, key=counts.get))
print(f"dialog background {background}")

failures = []


def border(left, top, right, bottom):
    """The pixels on a rectangle's edge."""
    points = {(x, y) for x in range(left, right + 1) for y in (top, bottom)}
    return points | {(x, y) for y in range(top, bottom + 1) for x in (left, right)}


def check_frame(name, r):
    """A one-pixel dark outline on the rectangle's edge, nothing of its colour just inside or
    outside."""
    left, top, right, bottom = r
    colours = {pixel(x, y) for x, y in border(*r)}
    if len(colours) != 1:
        failures.append(f"{name}: outline at {r} is not one colour: {sorted(colours)[:4]}")
        return
    colour = colours.pop()
    if luma(colour) > luma(background) - 64:
        failures.append(f"{name}: outline colour {colour} is not dark against {background}")
    ring = border(left - 1, top - 1, right + 1, bottom + 1) | border(left + 1, top + 1,
                                                                     right - 1, bottom - 1)
    stray = sorted((x, y) for x, y in ring if 0 <= x < w and 0 <= y < h and pixel(x, y) == colour)
    if stray:
        failures.append(f"{name}: outline colour also at {stray[:4]}: the frame is not at {r}")
    print(f"{name}: outline {colour} at {r}")


def check_button(name, r):
    """The button's own pixels fill exactly its rectangle: its edge on every side, background
    in a margin of two pixels around it."""
    left, top, right, bottom = r
    found = [(x, y) for x in range(left - 2, right + 3) for y in range(top - 2, bottom + 3)
             if pixel(x, y) != background]
    if not found:
        failures.append(f"{name}: nothing drawn at {r}")
        return
    xs, ys = [x for x, _ in found], [y for _, y in found]
    box = (min(xs), min(ys), max(xs), max(ys))
    if box != r:
        failures.append(f"{name}: drawn at {box}, expected at {r}")
    gaps = sorted((x, y) for x, y in border(*r) if pixel(x, y) == background)
    if gaps:
        failures.append(f"{name}: the edge at {r} has background pixels at {gaps[:4]}")
    print(f"{name}: drawn at {box}")


check_frame("left frame (1001)", rect(6, 6, 294, 258))
check_frame("right frame (1000)", rect(306, 6, 294, 258))
check_button("Compute button", rect(612, 6, 50, 16))
check_button("Cancel button", rect(612, 25, 50, 16))

# Nowhere else anything but the background: the column between the frames and the buttons,
# and the bottom margin.
# Both start at a frame's outer edge and end before the next item, hence the one-pixel insets.
for name, (left, top, right, bottom) in (("gap before the buttons", rect(600, 0, 12, 269)),
                                         ("bottom margin", rect(0, 264, 666, 5))):
    right, bottom = min(right, w - 1), min(bottom, h - 1)
    stray = [(x, y) for x in range(left + 1, right) for y in range(top + 1, bottom + 1)
             if pixel(x, y) != background]
    if stray:
        failures.append(f"{name}: drawn pixels at {stray[:4]}")

if failures:
    sys.exit("\n".join(failures))
EOF
  ); then
    checked=0
    break
  fi
  sleep 0.3
done
echo "$report"
echo "screenshot test: saved $png"
[ "$checked" -eq 0 ] || fail "the dialog's layout does not match its template"

# Escape ends the dialog, and with it the program.
xdotool key --window "$window" Escape 2>/dev/null
for _ in $(seq 100); do
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$program" 2>/dev/null && fail "the program still runs 10 s after Escape"
status=0
wait "$program" || status=$?
program=
echo "screenshot test: Escape ended the program (exit status $status)"
# Start-up runs no message loop after the dialog, so no WM_QUIT gives another code.
[ "$status" -eq 0 ] || fail "the program ended with exit status $status, not 0"
