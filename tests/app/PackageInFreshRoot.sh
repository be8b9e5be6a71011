#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian package of the build tree with apt into a copy of a fresh Debian 12 root,
# as a user without the build's packages gets it, and runs it there: both programs tell their
# version (nimbora without a display), the manual pages render in English and German, a PDF
# export of real DWD files embeds its font, and the window opens on a virtual X screen and
# closes with Esc.
#   PackageInFreshRoot.sh BUILD_DIR SOURCE_DIR
# The root is NIMBORA_FRESH_ROOT, made once with
#   debootstrap --variant=minbase bookworm DIR http://deb.debian.org/debian
# apt fetches the package's dependencies from the mirror. Without root, without that folder
# or without the mirror the test is skipped (exit code 77), saying why.
set -euo pipefail
build=$1 src=$2
skip() { echo "skipped: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "needs root for chroot and mounts"
base=${NIMBORA_FRESH_ROOT:-}
[ -n "$base" ] || skip "NIMBORA_FRESH_ROOT names no fresh Debian 12 root (debootstrap --variant=minbase bookworm DIR)"
[ -x "$base/usr/bin/apt-get" ] || skip "$base holds no Debian root"

work=$(mktemp -d /var/tmp/nimbora-fresh.XXXXXX)
root=$work/root
mounted=()
cleanup() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" || true; done
  rm -rf "$work"
}
trap cleanup EXIT
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
cp -a "$base/." "$root/"
# The X sockets of this machine's virtual screens are shared, for the window below.
[ -d /tmp/.X11-unix ] || install -d -m 1777 /tmp/.X11-unix
for m in proc sys dev dev/pts tmp/.X11-unix; do
  mkdir -p "$root/$m"
  mount --bind "/$m" "$root/$m"
  mounted+=("$root/$m")
done
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$work"/out/nimbora_*.deb "$root/tmp/nimbora.deb"

# Recommends stay out: what the package depends on must be enough. man-db only reads the pages.
in_root apt-get update -qq >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; skip "the Debian mirror cannot be reached"; }
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends /tmp/nimbora.deb man-db \
  >>"$work/apt.log" 2>&1 || { cat "$work/apt.log"; exit 1; }
version=$(dpkg-deb -f "$root/tmp/nimbora.deb" Version)
fail=0
expect() { # expect WHAT EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then echo "$1: \"$3\", expected \"$2\""; fail=1; fi
}

expect "nimbora-cli --version" "nimbora-cli $version" "$(in_root nimbora-cli --version)"
expect "nimbora --version without a display" "nimbora $version" "$(in_root nimbora --version)"
# A fresh root has no locale but C.UTF-8, in which the German page keeps its umlauts.
in_root env LANG=C.UTF-8 MANWIDTH=80 man -P cat nimbora-cli >"$work/man.txt" 2>&1 || true
grep -q -- '--all-locations' "$work/man.txt" || { echo "man nimbora-cli:"; cat "$work/man.txt"; fail=1; }
in_root env LANG=C.UTF-8 MANWIDTH=80 man -L de -P cat nimbora-cli >"$work/man-de.txt" 2>&1 || true
grep -q 'RÜCKGABEWERT' "$work/man-de.txt" || { echo "man -L de nimbora-cli:"; cat "$work/man-de.txt"; fail=1; }

mkdir -p "$root/tmp/nimbora/data" "$root/tmp/nimbora/config/nimbora" "$root/tmp/nimbora/kostra"
cp "$src"/tests/data/kostra-dwd-2010r/*.zip "$src"/tests/data/kostra-dwd-2010r/*.xlsx "$root/tmp/nimbora/kostra/"
in_root nimbora-cli --data-dir /tmp/nimbora/data import /tmp/nimbora/kostra --version 2010R >"$work/cli.log" 2>&1 &&
  in_root nimbora-cli --data-dir /tmp/nimbora/data export --format pdf --version 2010R --tile 11,49 \
    --out /tmp/nimbora/k.pdf >>"$work/cli.log" 2>&1 || { cat "$work/cli.log"; fail=1; }
if [ -f "$root/tmp/nimbora/k.pdf" ]; then
  pdffonts "$root/tmp/nimbora/k.pdf" | awk 'NR > 2 && $(NF - 4) != "yes" { print "not embedded: " $1; bad = 1 } END { exit bad }' ||
    fail=1
fi

# The window on a virtual X screen of this machine, with the updater off, so that nothing but the
# screen is asked (as tests/app/ProgramUnderX.sh does).
printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Vemo\\Nimbora\\Nimbora]\n"updater"=dword:00000000\n' \
  >"$root/tmp/nimbora/config/nimbora/nimbora.reg"
mkdir -p "$root/tmp/nimbora/gui"
install -d -m 700 "$root/tmp/nimbora/runtime"
"$src/tools/gui-driver.sh" --window-shot "$work/window.png" \
  --wait-window 'neuen Ort hinzufügen' --key Escape --wait-window 'KOSTRA-DWD Version' --key Escape --expect-exit \
  -- chroot "$root" env XDG_CONFIG_HOME=/tmp/nimbora/config XDG_RUNTIME_DIR=/tmp/nimbora/runtime HOME=/root \
  nimbora --data-dir /tmp/nimbora/gui || { echo "nimbora did not open and close its window"; fail=1; }
[ -s "$work/window.png" ] || { echo "no screenshot of the window"; fail=1; }
[ -z "${NIMBORA_FRESH_SHOT:-}" ] || cp "$work/window.png" "$NIMBORA_FRESH_SHOT"
exit $fail
