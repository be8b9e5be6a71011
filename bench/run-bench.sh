#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds nimbora-bench optimised and runs it on the full-size generated edition, which is written
# once into a cache folder (NIMBORA_BENCH_DIR, default ~/.cache/nimbora/bench-2020).
#   bench/run-bench.sh [--repeat N]
# and then nimbora-probe, the gaps a window would see between its messages during long runs, and
# nimbora-map-bench, how fast the map window draws the edition.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-bench
dir=${NIMBORA_BENCH_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/nimbora/bench-2020}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNIMBORA_TESTS=OFF >/dev/null
cmake --build "$build" --target nimbora-bench
"$build/bench/nimbora-bench" --dir "$dir" "$@"
cmake --build "$build" --target nimbora-probe
"$build/bench/nimbora-probe" --dir "$dir"
cmake --build "$build" --target nimbora-map-bench
"$build/bench/nimbora-map-bench" --dir "$dir"
