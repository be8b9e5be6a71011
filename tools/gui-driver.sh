#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts a program on a virtual X screen (Xvfb), waits for its window and works through the
# steps given, in order: screenshots, keystrokes, typed text, pauses. For screenshots of the
# windows and for tests driven by the keyboard alone.
#
#   tools/gui-driver.sh [--screen WxHxD] STEP... -- PROGRAM [ARGS...]
#
# Steps:
#   --shot FILE          the whole screen as PNG
#   --window-shot FILE   the window waited for last (at first the program's window) as PNG
#   --key KEYS           keys as xdotool names them, several separated by blanks: ctrl+p,
#                        Return, Escape, alt+s, "Tab Tab" ...
#   --type TEXT          types the text into the focused control
#   --wait-window TITLE  waits for a visible window whose title contains TITLE and focuses it
#   --clipboard FILE     what the program put on the clipboard, as text (xclip)
#   --mouse X,Y          moves the mouse to X,Y in the window waited for last
#   --sleep SECONDS
#   --expect-exit        waits for the program to end; the script then exits with its code
# Without --expect-exit the program is ended after the last step and the script exits with 0.
# Exit codes of the script itself: 3 the program's window did not appear, 4 a window waited
# for did not appear, 5 the program did not end. Waits last at most NIMBORA_GUI_TIMEOUT
# seconds (20). The program runs with the caller's environment (LANG, LC_ALL ...).
# Needs: xvfb, xdotool, x11-utils, imagemagick, xclip.
set -euo pipefail

screen=1024x768x24
timeout_s=${NIMBORA_GUI_TIMEOUT:-20}
steps=()
while [ $# -gt 0 ]; do
  case "$1" in
    --screen) screen=$2; shift 2 ;;
    --shot | --window-shot | --key | --type | --wait-window | --sleep | --clipboard | --mouse) steps+=("$1" "$2"); shift 2 ;;
    --expect-exit) steps+=("$1" ""); shift ;;
    --) shift; break ;;
    *) echo "gui-driver: unknown step $1" >&2; exit 2 ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--screen WxHxD] STEP... -- PROGRAM [ARGS...]" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid=""
prog_pid=""
# Under set -e a failing wait (the status of a killed program) would end the cleanup before Xvfb
# is stopped, leaving it running; each step here may fail.
cleanup() {
  if [ -n "$prog_pid" ]; then kill "$prog_pid" 2>/dev/null || true; wait "$prog_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and names it on the descriptor once it accepts clients.
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 $((timeout_s * 10))); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "gui-driver: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 3; }
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

"$@" &
prog_pid=$!

# The first visible window of a process, found by the process id Qt puts on its windows.
window=""
wait_for() { # wait_for (--pid PID | --name TITLE)
  local ids
  for _ in $(seq 1 $((timeout_s * 5))); do
    if ! kill -0 "$prog_pid" 2>/dev/null; then return 1; fi
    ids=$(xdotool search --onlyvisible "$@" 2>/dev/null || true)
    if [ -n "$ids" ]; then
      window=$(echo "$ids" | tail -n 1)
      xdotool windowfocus --sync "$window" 2>/dev/null || true
      sleep 0.3
      return 0
    fi
    sleep 0.2
  done
  return 1
}
wait_for --pid "$prog_pid" || { echo "gui-driver: no window of $1 appeared" >&2; exit 3; }

set -- "${steps[@]+"${steps[@]}"}"
while [ $# -gt 0 ]; do
  step=$1 arg=$2; shift 2
  case "$step" in
    --shot) import -window root "$arg" ;;
    --window-shot) import -window "$window" "$arg" ;;
    --key) xdotool key --clearmodifiers $arg; sleep 0.3 ;;
    --type) xdotool type --delay 40 -- "$arg"; sleep 0.3 ;;
    --wait-window) wait_for --name "$arg" || { echo "gui-driver: no window \"$arg\" appeared" >&2; exit 4; } ;;
    --sleep) sleep "$arg" ;;
    --clipboard) xclip -selection clipboard -o >"$arg" ;;
    --mouse) xdotool mousemove --window "$window" "${arg%,*}" "${arg#*,}"; sleep 0.3 ;;
    --expect-exit)
      for _ in $(seq 1 $((timeout_s * 10))); do
        kill -0 "$prog_pid" 2>/dev/null || break
        sleep 0.1
      done
      if kill -0 "$prog_pid" 2>/dev/null; then echo "gui-driver: the program did not end" >&2; exit 5; fi
      set +e; wait "$prog_pid"; rc=$?; set -e
      prog_pid=""
      exit "$rc"
      ;;
  esac
done
