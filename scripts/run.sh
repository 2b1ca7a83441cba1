#!/usr/bin/env bash
# The run command: installs what is missing, builds Quenvale.exe, writes two sample pictures
# into run/ and starts Quenvale there under Wine.
#   With a display (DISPLAY reachable): the dialog shows; press Compute, then Cancel to end.
#   Without one: it runs on a virtual display, presses Compute, saves a screenshot as
#   run/quenvale.png and ends.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/build.sh"
. "$root/scripts/display.sh"
. "$root/scripts/quenvale.sh"

"$root/scripts/setup.sh"
build_windows Quenvale >/dev/null
exe=$win32_dir/quenvale/Quenvale.exe

work=$root/run
python3 "$root/tools/make_pictures.py" "$work"
echo "run: sample pictures in $work (QV_01.bmp, QV_02.bmp)"
export WINEPREFIX=$win32_dir/wineprefix
cd "$work"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  echo "run: starting Quenvale on $DISPLAY; press Compute, then Cancel or Escape to end"
  "$root/scripts/wine-run" "$exe"
  exit 0
fi

trap '"$root/scripts/wine-run" --stop >/dev/null 2>&1; stop_display' EXIT
start_display
"$root/scripts/wine-run" --start
start_quenvale "$exe" || { echo "run: the Quenvale dialog did not appear" >&2; exit 1; }
press_key Return
sleep 1
import -window root "$work/quenvale.png"
echo "run: no display, so Quenvale ran on a virtual one; Compute was pressed and the screen saved as $work/quenvale.png"
press_key Escape
wait_quenvale_end
