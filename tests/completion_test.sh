#!/usr/bin/env bash
# The bash completion of velmora: options, slot numbers and files.
set -euo pipefail
source "$1"
complete_words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _velmora
  echo "${COMPREPLY[*]}"
}
expect() {
  if [ "$1" != "$2" ]; then
    echo "expected \"$2\", got \"$1\"" >&2
    exit 1
  fi
}
expect "$(complete_words velmora --sl)" "--slot"
expect "$(complete_words velmora --st)" "--status"
expect "$(complete_words velmora --slot '')" "1 2 3 4 5"
expect "$(complete_words velmora --os)" "--osd"
expect "$(complete_words velmora --osd o)" "on off"
expect "$(complete_words velmora --auto)" "--auto-switch"
expect "$(complete_words velmora --auto-switch o)" "on off"
expect "$(complete_words velmora --r)" "--rules --remove-rule"
expect "$(complete_words velmora --add-rule e)" "exe:"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
touch mine.ini notes.txt
expect "$(complete_words velmora --export m)" "mine.ini"
expect "$(complete_words velmora --import '')" "mine.ini"
