#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch folder and checks what a user gets: both programs, the
# template ini, the desktop entry and the icon, the manual pages, the bash completion, the
# copyright file and the changelog, at the places the desktop and the tools look for them.
#   CheckInstallLayout.sh BUILD_DIR
set -euo pipefail
build=$1
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR="$dest" cmake --install "$build" --prefix /usr >/dev/null

fail=0
expect() { # expect PATH [executable]
  if [ ! -f "$dest/usr/$1" ]; then echo "missing: /usr/$1"; fail=1; return; fi
  if [ "${2:-}" = executable ] && [ ! -x "$dest/usr/$1" ]; then echo "not executable: /usr/$1"; fail=1; fi
}
expect bin/nimbora executable
expect bin/nimbora-cli executable
expect share/nimbora/nimbora.ini.default
expect share/applications/nimbora.desktop
expect share/icons/hicolor/scalable/apps/nimbora.svg
expect share/icons/hicolor/256x256/apps/nimbora.png
for page in man/man1/nimbora.1.gz man/man1/nimbora-cli.1.gz man/de/man1/nimbora.1.gz man/de/man1/nimbora-cli.1.gz; do
  expect "share/$page"
done
expect share/bash-completion/completions/nimbora-cli
expect share/doc/nimbora/copyright
expect share/doc/nimbora/changelog.gz

desktop="$dest/usr/share/applications/nimbora.desktop"
if [ -f "$desktop" ]; then
  for line in "Type=Application" "Exec=nimbora" "Icon=nimbora" "Name=Nimbora"; do
    grep -qx "$line" "$desktop" || { echo "desktop entry lacks $line"; fail=1; }
  done
  if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop" || fail=1; fi
fi
# Nothing of the tests or the build tree is installed.
extra=$(cd "$dest/usr" && find . -type f | grep -v -e '^./bin/nimbora$' -e '^./bin/nimbora-cli$' \
  -e '^./share/nimbora/' -e '^./share/applications/' -e '^./share/icons/' -e '^./share/man/' \
  -e '^./share/bash-completion/' -e '^./share/doc/nimbora/' || true)
[ -z "$extra" ] || { echo "installed but not wanted:"; echo "$extra"; fail=1; }
exit $fail
