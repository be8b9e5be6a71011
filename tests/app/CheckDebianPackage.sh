#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package of the build tree as a packager does (cpack -G DEB) and checks what a
# packager checks: lintian reports no error and no warning, and overrides nothing but the
# unset maintainer, which only a package built without NIMBORA_PACKAGE_MAINTAINER has; the
# desktop entry is valid; the changelog's latest entry is the package's version.
#   CheckDebianPackage.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(echo "$work"/out/nimbora_*.deb)
[ -f "$deb" ] || { echo "no package made"; cat "$work/cpack.log"; exit 1; }
fail=0

# Infos and pedantic notes are a packager's choice; errors and warnings are not.
lintian --fail-on none --show-overrides "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; exit 1; }
if grep -E '^[EW]: ' "$work/lintian.log"; then fail=1; fi
overrides=$(grep '^O: ' "$work/lintian.log" || true)
if [ "$(dpkg-deb -f "$deb" Maintainer)" = "Nimbora packager unset <unset@invalid>" ]; then
  expected="O: nimbora: bogus-mail-host Maintainer unset@invalid"
else
  expected=""
fi
if [ "$overrides" != "$expected" ]; then
  echo "lintian overrides used: \"$overrides\", expected: \"$expected\""
  fail=1
fi

dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/nimbora.desktop" || fail=1

zcat "$work/root/usr/share/doc/nimbora/changelog.gz" >"$work/changelog"
logged=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
packaged=$(dpkg-deb -f "$deb" Version)
if [ "$logged" != "$packaged" ]; then
  echo "the changelog's latest entry is $logged, the package $packaged: add an entry for $packaged"
  fail=1
fi
exit $fail
