#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The manual pages (English and German) and the bash completion name the options the programs'
# --help names, no more and no fewer, and the completion offers each command exactly the options
# of its usage line: a new or renamed option that one of them misses fails here.
#   CheckCommandLineDocs.sh SOURCE_DIR NIMBORA_CLI NIMBORA
set -euo pipefail
src=$1 cli=$2 gui=$3
fail=0

options() { grep -o -- '--[a-z][a-z-]*' | sort -u; }
# The options a manual page's source names ("\-\-data\-dir" is --data-dir).
man_options() { sed 's/\\-/-/g' "$1" | options; }
same() { # same WHAT EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    echo "$1 differ from --help:"
    diff <(echo "$2") <(echo "$3") | sed -n 's/^</  missing:/p; s/^>/  extra:  /p' || true
    fail=1
  fi
}

help=$("$cli" --help)
cli_options=$(echo "$help" | options)
commands=$(echo "$help" | sed -n '/^commands:/,$p' | sed -n 's/^  \([a-z-]*\).*/\1/p' | sort -u)
gui_options=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$gui" --help | options)
[ -n "$commands" ] && [ -n "$cli_options" ] && [ -n "$gui_options" ] || { echo "no usage from --help"; exit 1; }

for lang in "" de/; do
  page="$src/resources/man/${lang}nimbora-cli.1.in"
  same "options of ${lang}nimbora-cli.1" "$cli_options" "$(man_options "$page")"
  # Each command is the first word of an item of the commands' section.
  listed=$(sed -n '/^\.SH \(COMMANDS\|BEFEHLE\)/,/^\.S[HS]/p' "$page" | sed 's/\\-/-/g' |
    sed -n '/^\.TP/{n;s/^\(\.B \|\\fB\)\([a-z-]*\).*/\2/p}' | sort -u)
  same "commands of ${lang}nimbora-cli.1" "$commands" "$listed"
  same "options of ${lang}nimbora.1" "$gui_options" "$(man_options "$src/resources/man/${lang}nimbora.1.in")"
done

# The completion as bash runs it after "nimbora-cli [COMMAND] --<Tab>".
complete_words() { # complete_words WORD... (the last one is completed)
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _nimbora_cli; printf "%s\n" "${COMPREPLY[@]}"' \
    sh "$src/resources/bash-completion/nimbora-cli" "$@"
}
top=$(complete_words nimbora-cli "")
same "commands the completion offers" "$commands" "$(echo "$top" | grep -v '^-' | sort -u)"
same "global options the completion offers" "$(echo "$help" | sed '/^commands:/,$d' | options)" \
  "$(echo "$top" | options)"
for command in $commands; do
  same "options the completion offers for $command" \
    "$(echo "$help" | grep "^  $command " | options)" "$(complete_words nimbora-cli "$command" -- | options)"
done
exit $fail
