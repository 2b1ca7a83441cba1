# Sourced: starts Quenvale.exe under Wine in the current directory, presses its keys and waits
# for it to end. Needs root (the repository), WINEPREFIX and DISPLAY.
quenvale_pid=
quenvale_window=

# start_quenvale EXE: starts the program and waits, 10 s at most, for its dialog to show.
start_quenvale() {
  "$root/scripts/wine-run" "$1" &
  quenvale_pid=$!
  local tries
  for tries in $(seq 100); do
    quenvale_window=$(xdotool search --name '^Quenvale$' 2>/dev/null | head -n 1)
    if [ -n "$quenvale_window" ]; then
      sleep 0.5  # let it paint
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# press_key KEY: gives the dialog the focus and sends it KEY (no window manager needed).
press_key() {
  xdotool windowfocus --sync "$quenvale_window" key "$1"
}

# wait_quenvale_end: waits, 5 s at most, for the program to end; fails if it does not.
wait_quenvale_end() {
  local tries
  for tries in $(seq 50); do
    if ! kill -0 "$quenvale_pid" 2>/dev/null; then
      wait "$quenvale_pid" 2>/dev/null
      quenvale_pid=
      return 0
    fi
    sleep 0.1
  done
  return 1
}
