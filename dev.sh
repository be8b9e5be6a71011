#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing (Debian 12), builds, and then starts the program or runs all tests.
#   ./dev.sh run [ARGS...]   build and start nimbora, the program, with ARGS (--data-dir DIR)
#   ./dev.sh test            build the programs and run their end-to-end tests, then build everything
#                            with ASan and UBSan and run the whole suite
#   ./dev.sh format          apply the house style (.clang-format) to every C++ file in git
#   ./dev.sh fuzz [SECONDS]  build the fuzz targets of the readers with clang and run each for
#                            SECONDS (default 60); crash inputs go to tests/fuzz/crashes/<target>/
set -euo pipefail
cd "$(dirname "$0")"

packages=(
  g++ cmake ninja-build pkg-config git ca-certificates
  libgtest-dev libgmock-dev
  libcurl4-openssl-dev libzip-dev libdeflate-dev libpugixml-dev libpcre2-dev libhpdf-dev nlohmann-json3-dev
  nginx-light openssl poppler-utils locales
  qt6-base-dev qt6-translations-l10n fonts-dejavu-core
  xvfb xdotool xclip imagemagick
  dpkg-dev lintian desktop-file-utils
)

install_missing() { # install_missing PACKAGE...
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

configure() { # configure DIR [cmake options...]
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
}

mode=${1:-run}
[ $# -gt 0 ] && shift
case "$mode" in
  run)
    install_missing "${packages[@]}"
    configure build -DCMAKE_BUILD_TYPE=Release
    cmake --build build
    # The program with its window; without a display it says so and names nimbora-cli.
    exec build/src/app/nimbora "$@"
    ;;
  test)
    install_missing "${packages[@]}"
    # The programs as a user builds them, tested end to end (label "programs") ...
    configure build -DCMAKE_BUILD_TYPE=Release
    cmake --build build --target nimbora nimbora-cli app_tests cli_tests
    ctest --test-dir build --output-on-failure -j2 -L programs
    # ... and everything built with ASan and UBSan, where every test runs.
    # Line tables are all a sanitizer report needs, and much cheaper to make than full debug data.
    configure build-asan -DNIMBORA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1
    cmake --build build-asan
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      ctest --test-dir build-asan --output-on-failure -j2
    ;;
  format)
    # Debian 12's clang-format (14): other versions lay out some constructs differently.
    install_missing clang-format
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i
    ;;
  fuzz)
    seconds=${1:-60}
    # libFuzzer comes with Debian 12's clang (its runtime is only recommended, so named here).
    install_missing "${packages[@]}" clang libclang-rt-14-dev
    CC=clang CXX=clang++ configure build-fuzz -DNIMBORA_FUZZ=ON -DNIMBORA_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
    # One target per entry of the entry-point table (tests/fuzz/FuzzEntryPoints.cpp).
    cmake --build build-fuzz --target fuzz-all
    targets=()
    for exe in build-fuzz/tests/fuzz/fuzz-*; do
      if [ -f "$exe" ] && [ -x "$exe" ]; then targets+=("${exe##*/fuzz-}"); fi
    done
    failed=()
    for t in "${targets[@]}"; do
      # New inputs collect in the build tree; the stored corpus is only read while fuzzing.
      mkdir -p "build-fuzz/corpus/$t" "tests/fuzz/crashes/$t" build-fuzz/logs
      TIMEFORMAT="fuzz-$t: %R s, CPU %U s user + %S s system"
      if ! time nice -n 10 "build-fuzz/tests/fuzz/fuzz-$t" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -print_funcs=0 -print_final_stats=1 -artifact_prefix="tests/fuzz/crashes/$t/" \
        "build-fuzz/corpus/$t" "tests/fuzz/corpus/$t" >"build-fuzz/logs/$t.log" 2>&1; then
        failed+=("$t")
        grep -E '^==[0-9]+==ERROR|runtime error|deadly signal|Test unit written' "build-fuzz/logs/$t.log" | head -5 || true
      fi
      grep -E 'stat::number_of_executed_units|stat::new_units_added' "build-fuzz/logs/$t.log" || true
      # The stored corpus takes only inputs that reach code it does not reach yet (edges, not hit
      # counts), so that it stays small enough for the repository and the test run.
      nice -n 10 "build-fuzz/tests/fuzz/fuzz-$t" -merge=1 -use_counters=0 "tests/fuzz/corpus/$t" "build-fuzz/corpus/$t" \
        >>"build-fuzz/logs/$t.log" 2>&1 || true
    done
    if [ ${#failed[@]} -gt 0 ]; then
      echo "Faults found by: ${failed[*]} (inputs in tests/fuzz/crashes/, logs in build-fuzz/logs/)" >&2
      exit 1
    fi
    ;;
  *)
    echo "usage: $0 run [ARGS...] | test | format | fuzz [SECONDS]" >&2
    exit 1
    ;;
esac
