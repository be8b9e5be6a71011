#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the bitmaps of the icons from their drawings: the program icon
# (resources/icons/nimbora.svg), which the windows and the hicolor theme use where an SVG cannot
# be read, and the eight action pictures (resources/icons/actions/*.svg) at the sizes the
# windows take at 100 %, 150 %, 200 % and 300 %. Run after changing a drawing; needs
# rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../resources/icons"
rsvg-convert -w 256 -h 256 nimbora.svg -o nimbora.png
for drawing in actions/*.svg; do
  for size in 16 24 32 48; do
    rsvg-convert -w "$size" -h "$size" "$drawing" -o "${drawing%.svg}-$size.png"
  done
done
