#!/usr/bin/env bash
# Builds the fuzz targets under build/fuzz and runs each for the given number of seconds
# (default 60), the two at the same time, from its saved corpus in fuzz/corpus/NAME. The saved
# corpus is then merged anew, minimized: the hand-made inputs (named, see fuzz/make_corpora.py)
# stay, and of the fuzzers' finds (named by their SHA-1) those that add an edge to them. A
# crash's input is kept under build/fuzz/run/NAME/ and the script exits non-zero.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/build.sh"
seconds=${1:-60}
targets=(bmp_read steps)

build_fuzz >/dev/null || exit 1

# An input that runs for 10 s is a hang, and kept like a crash.
fuzz() {
  local name=$1 run=$fuzz_dir/run/$1
  rm -rf "$run" && mkdir -p "$run/new"
  "$fuzz_dir/${name}_fuzzer" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$run/" "$run/new" "$root/fuzz/corpus/$name" >"$run/log" 2>&1
  echo $? >"$run/status"
}

# Edges only (no hit counts), which keeps the saved corpus to tens of files.
minimize() {
  local saved=$root/fuzz/corpus/$1 run=$fuzz_dir/run/$1 found
  rm -rf "$run/merged" "$run/found" && mkdir -p "$run/merged" "$run/found"
  for file in "$saved"/*; do
    if [[ $(basename "$file") =~ ^[0-9a-f]{40}$ ]]; then found=$run/found; else found=$run/merged; fi
    cp "$file" "$found/"
  done
  "$fuzz_dir/${1}_fuzzer" -merge=1 -use_counters=0 "$run/merged" "$run/found" "$run/new" \
      >"$run/merge.log" 2>&1 || return 1
  rm -rf "$saved" && cp -r "$run/merged" "$saved"
}

echo "fuzz: ${targets[*]} for $seconds s each, logs in $fuzz_dir/run/NAME/log"
for name in "${targets[@]}"; do fuzz "$name" & done
wait

status=0
for name in "${targets[@]}"; do
  run=$fuzz_dir/run/$name
  echo "== $name"
  grep -E '^#[0-9]+' "$run/log" | tail -n 1
  grep -E '^Done |^stat::number_of_executed_units' "$run/log"
  if [ "$(cat "$run/status")" -ne 0 ]; then
    grep -E 'ERROR|^SUMMARY: |Test unit written to' "$run/log"
    status=1
    continue
  fi
  minimize "$name" || { echo "merge failed, see $run/merge.log"; status=1; continue; }
  grep -E '^MERGE-OUTER: [0-9]+ new files' "$run/merge.log"
  echo "saved corpus: $(ls "$root/fuzz/corpus/$name" | wc -l) files"
done
exit $status
