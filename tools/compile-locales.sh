#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Compiles the locales the tests run under into DIR (for LOCPATH), from the definitions of
# Debian's "locales" package, so that nothing outside DIR changes. Several test processes may
# ask at once: the first compiles, the others wait for it.
#   tools/compile-locales.sh DIR
set -eu
dir=$1
mkdir -p "$dir"
exec 9>"$dir/.lock"
flock 9
for locale in de_DE en_US; do
  [ -f "$dir/$locale.UTF-8/LC_NUMERIC" ] && continue
  localedef -c -i "$locale" -f UTF-8 "$dir/$locale.UTF-8.new" || true
  [ -f "$dir/$locale.UTF-8.new/LC_NUMERIC" ] || { echo "localedef made no $locale.UTF-8" >&2; exit 1; }
  mv "$dir/$locale.UTF-8.new" "$dir/$locale.UTF-8"
done
