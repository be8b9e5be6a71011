#!/usr/bin/env bash
# Installs what is missing (Debian 12), builds, and then starts the program or runs all tests.
#   ./dev.sh run [ARGS...]   build and start nimbora, the program, with ARGS (--data-dir DIR)
#   ./dev.sh test            build the programs and run their end-to-end tests, then build everything
#                            with ASan and UBSan and run the whole suite
#   ./dev.sh format          apply the house style (.clang-format) to every C++ file in git
set -euo pipefail
cd "$(dirname "$0")"

packages=(
  g++ cmake ninja-build pkg-config git ca-certificates
  libgtest-dev libgmock-dev
  libcurl4-openssl-dev libzip-dev libpugixml-dev libpcre2-dev libhpdf-dev nlohmann-json3-dev
  nginx-light openssl poppler-utils locales
  qt6-base-dev qt6-translations-l10n fonts-dejavu-core
  xvfb xdotool imagemagick
  dpkg-dev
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
    configure build
    cmake --build build
    # The program with its window; without a display it says so and names nimbora-cli.
    exec build/src/app/nimbora "$@"
    ;;
  test)
    install_missing "${packages[@]}"
    # The programs as a user builds them, tested end to end (label "programs") ...
    configure build
    cmake --build build --target nimbora nimbora-cli app_tests cli_tests
    ctest --test-dir build --output-on-failure -j2 -L programs
    # ... and everything built with ASan and UBSan, where every test runs.
    configure build-asan -DNIMBORA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
    cmake --build build-asan
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      ctest --test-dir build-asan --output-on-failure -j2
    ;;
  format)
    # Debian 12's clang-format (14): other versions lay out some constructs differently.
    install_missing clang-format
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i
    ;;
  *)
    echo "usage: $0 run [ARGS...] | test | format" >&2
    exit 1
    ;;
esac
