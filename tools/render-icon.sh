#!/usr/bin/env bash
# Renders the program icon's bitmap from its drawing (resources/icons/nimbora.svg), which the
# windows and the hicolor theme use where an SVG cannot be read. Run after changing the drawing;
# needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../resources/icons"
rsvg-convert -w 256 -h 256 nimbora.svg -o nimbora.png
