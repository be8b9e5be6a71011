#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the program on a virtual X screen with a data folder of its own and the updater switched
# off (nothing but the screen is asked), takes a picture of its window and ends it with Esc alone:
# Esc closes the location dialog that a first start opens (no location is stored yet), Esc then
# closes the window, and the program must end cleanly.
#   ProgramUnderX.sh DRIVER PROGRAM
set -euo pipefail
driver=$1 program=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/config/nimbora"
printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Vemo\\Nimbora\\Nimbora]\n"updater"=dword:00000000\n' \
  >"$work/config/nimbora/nimbora.reg"
XDG_CONFIG_HOME="$work/config" "$driver" --window-shot "$work/window.png" \
  --wait-window 'neuen Ort hinzufügen' --key Escape --wait-window 'KOSTRA-DWD Version' --key Escape --expect-exit \
  -- "$program" --data-dir "$work/data"
[ -s "$work/window.png" ] || { echo "no screenshot"; exit 1; }
# The window's geometry was kept in the value store at the end.
grep -q '"Width"=dword:' "$work/config/nimbora/nimbora.reg" || { echo "no geometry saved"; exit 1; }
