#!/usr/bin/env bash
# Installs what is missing (Debian 12), builds, and then starts the program or runs all tests.
#   ./dev.sh run [ARGS...]   build and start nimbora, the program, with ARGS (--data-dir DIR)
#   ./dev.sh test            build and run the whole suite, then again built with ASan and UBSan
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

build() { # build DIR [cmake options...]
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir"
}

mode=${1:-run}
[ $# -gt 0 ] && shift
case "$mode" in
  run)
    install_missing "${packages[@]}"
    build build
    # The program with its window; without a display it says so and names nimbora-cli.
    exec build/src/app/nimbora "$@"
    ;;
  test)
    install_missing "${packages[@]}"
    build build
    ctest --test-dir build --output-on-failure -j2
    build build-asan -DNIMBORA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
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
