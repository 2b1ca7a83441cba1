#!/usr/bin/env bash
# Times whole processes against whole processes on the same generated pictures, 512 x 512 and
# 4096 x 4096: ours against ImageMagick, GraphicsMagick and netpbm, each making a dithered
# black-and-white picture of QV_01.bmp.
#
#   ours          bench/quenvale_pipe QV_01.bmp QV_02.bmp out: one press of Compute in a process
#                 of its own (reads both files, dithers the first into the second) that writes
#                 the dithered second picture as a 24-bit BMP; the native program, and the
#                 32-bit Windows program under Wine with its server already running, beside
#                 Wine's start-up alone (the same program printing its usage)
#   ImageMagick   convert QV_01.bmp -colorspace Rec601Luma -ordered-dither o3x3 out.bmp, with
#                 its default threads and with -limit thread 1
#   GraphicsMagick gm convert QV_01.bmp -colorspace Rec601Luma -ordered-dither intensity 3x3
#                 out.bmp, default threads and -limit threads 1
#   netpbm        bmptopnm QV_01.bmp | ppmtopgm | pamditherbw -cluster3 > out.pam (its smallest
#                 ordered dither; ppmtopgm weighs R, G, B as Rec. 601 luma does)
#
# Every command runs through /bin/sh -c in one directory on tmpfs (/dev/shm), reads its input
# there and writes its result to a file there, in the format it writes (the sizes are printed).
# The commands take turns within each round, the first of a round moving on by one each round;
# each prints the median and interquartile range of its wall times and its median over ours.
# ROUNDS (default 20) rounds at 512 x 512, ROUNDS_LARGE (default 10) at 4096 x 4096.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/build.sh"
rounds=${ROUNDS:-20}
rounds_large=${ROUNDS_LARGE:-10}

# The peers; the test command does not install them.
"$root/scripts/setup.sh" graphicsmagick netpbm

build_bench press_bench quenvale_pipe >/dev/null
build_windows quenvale_pipe >/dev/null
pipe=$bench_dir/bench/quenvale_pipe
pipe_exe=$win32_dir/bench/quenvale_pipe.exe

work=$(mktemp -d /dev/shm/quenvale-peers.XXXXXX)
export WINEPREFIX=$win32_dir/wineprefix
cleanup() {
  "$root/scripts/wine-run" --stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
"$root/scripts/wine-run" --start
cd "$work"

names=("ours, native" "ours, 32-bit under Wine" "Wine start-up alone (32-bit, --help)"
       "ImageMagick, default threads" "ImageMagick, -limit thread 1"
       "GraphicsMagick, default threads" "GraphicsMagick, -limit threads 1"
       "netpbm, bmptopnm | ppmtopgm | pamditherbw")
outputs=(ours.bmp ours32.bmp "" im.bmp im1.bmp gm.bmp gm1.bmp netpbm.pam)
dither=(-colorspace Rec601Luma -ordered-dither)
commands=("$pipe QV_01.bmp QV_02.bmp ours.bmp"
          "$root/scripts/wine-run $pipe_exe QV_01.bmp QV_02.bmp ours32.bmp"
          "$root/scripts/wine-run $pipe_exe --help"
          "/usr/bin/convert QV_01.bmp ${dither[*]} o3x3 im.bmp"
          "/usr/bin/convert -limit thread 1 QV_01.bmp ${dither[*]} o3x3 im1.bmp"
          "gm convert QV_01.bmp ${dither[*]} intensity 3x3 gm.bmp"
          "gm convert -limit threads 1 QV_01.bmp ${dither[*]} intensity 3x3 gm1.bmp"
          "bmptopnm QV_01.bmp | ppmtopgm | pamditherbw -cluster3 > netpbm.pam")
count=${#commands[@]}

# Prints "index seconds" for every run of $1 rounds of all commands in turn.
time_rounds() {
  local round k i start end
  for ((round = 0; round < $1; ++round)); do
    for ((k = 0; k < count; ++k)); do
      i=$(((round + k) % count))
      start=$EPOCHREALTIME
      if ! /bin/sh -c "${commands[i]}" >/dev/null 2>"$work/stderr"; then
        echo "compare-peers: failed: ${commands[i]}" >&2
        cat "$work/stderr" >&2
        exit 1
      fi
      end=$EPOCHREALTIME
      echo "$i $start $end"
    done
  done | awk '{ printf "%d %.6f\n", $1, $3 - $2 }'
}

# One table: median [interquartile range] in ms per command, its median over ours, its output.
report() {
  local size=$1 times=$2 i
  for ((i = 0; i < count; ++i)); do
    local out=${outputs[i]} bytes=-
    [ -n "$out" ] && bytes=$(stat -c %s "$out")
    awk -v i="$i" '$1 == i { print $2 }' "$times" | sort -g |
      awk -v name="${names[i]}" -v bytes="$bytes" -v ours="$(ours_median "$times")" '
        { t[NR] = $1 }
        END {
          q1 = t[int(0.25 * (NR - 1) + 1.5)]; m = t[int(0.5 * (NR - 1) + 1.5)]
          q3 = t[int(0.75 * (NR - 1) + 1.5)]
          printf "  %-44s %9.1f [%8.1f-%8.1f] %8.2f  %10s\n", name, m * 1e3, q1 * 1e3, q3 * 1e3,
                 m / ours, bytes
        }'
  done
}

ours_median() {
  awk '$1 == 0 { print $2 }' "$1" | sort -g | awk '{ t[NR] = $1 } END { print t[int(0.5 * (NR - 1) + 1.5)] }'
}

echo "$(/usr/bin/convert -version | head -n 1)"
echo "$(gm version | head -n 1)"
echo "netpbm $(dpkg-query -W -f='${Version}' netpbm), $(wine --version)"
echo "ImageMagick threads by default: $(/usr/bin/convert -list resource | awk '/Thread/ { print $2 }')"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for size in 512 4096; do
  "$bench_dir/bench/press_bench" --picture QV_01.bmp "$size" colour
  "$bench_dir/bench/press_bench" --picture QV_02.bmp "$size" canvas
  n=$rounds
  [ "$size" -gt 1000 ] && n=$rounds_large
  time_rounds "$n" > "$work/times"
  echo
  echo "$size x $size colour picture, $n rounds; wall time of each process:"
  printf "  %-44s %9s %19s %8s  %10s\n" command "ms median" "[quartiles]" "/ ours" "out bytes"
  report "$size" "$work/times"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
