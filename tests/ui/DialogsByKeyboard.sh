#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Adds a location by the keyboard alone on a virtual X screen: a name typed, the place search
# opened from it (Tab, Space), searched by Enter against the test server, the first place taken
# (Alt+Ü) and the location confirmed (Alt+Ü). The dialog must hand back the found place.
#   DialogsByKeyboard.sh DRIVER SHOWCASE
set -euo pipefail
driver=$1 showcase=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The sleeps give a loaded machine (the suite runs in parallel, under ASan) time to take focus
# and to answer the search.
"$driver" --wait-window "neuen Ort" --sleep 0.5 --type "Berlin" --key Tab --key space --wait-window KOSTRAOSM \
  --sleep 0.3 --key Return --sleep 2 \
  --key alt+udiaeresis --wait-window "neuen Ort" --window-shot "$work/location.png" --key alt+udiaeresis \
  --expect-exit -- "$showcase" --location-add >"$work/out.txt"
[ -s "$work/location.png" ] || { echo "no screenshot"; exit 1; }
expected="OK Berlin, Deutschland 52.5170365 13.3888599"
grep -qx "$expected" "$work/out.txt" || { echo "expected \"$expected\", got:"; cat "$work/out.txt"; exit 1; }
