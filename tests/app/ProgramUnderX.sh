#!/usr/bin/env bash
# Starts the program on a virtual X screen with a data folder of its own, takes a picture of
# its window and closes it with Esc alone: the window must appear and the program must end
# cleanly by the keyboard.
#   ProgramUnderX.sh DRIVER PROGRAM
set -euo pipefail
driver=$1 program=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/config"
XDG_CONFIG_HOME="$work/config" "$driver" --window-shot "$work/window.png" --key Escape --expect-exit \
  -- "$program" --data-dir "$work/data"
[ -s "$work/window.png" ] || { echo "no screenshot"; exit 1; }
# The window's geometry was kept in the value store at the end.
grep -q '"Width"=dword:' "$work/config/nimbora/nimbora.reg" || { echo "no geometry saved"; exit 1; }
