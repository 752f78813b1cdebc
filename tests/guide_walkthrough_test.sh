#!/bin/bash
# The authors' guide's walkthrough, run line for line: the indented lines
# between its walkthrough markers, in an empty folder, with the built tul on
# the path. Every screenshot it takes (from inside the game folder it made)
# must then be a PNG.
# usage: guide_walkthrough_test.sh GUIDE.md BUILD_DIR
set -euo pipefail
guide="$1"
build="$(cd "$2" && pwd)"
fail() { echo "FAIL: $*" >&2; exit 1; }

script="$(sed -n '/<!-- walkthrough begin -->/,/<!-- walkthrough end -->/p' "$guide" | sed -n 's/^    //p')"
[ -n "$script" ] || fail "no walkthrough in $guide"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
PATH="$build:$PATH" bash -euo pipefail -c "$script" > "$work/log" 2>&1 || { cat "$work/log"; fail "the walkthrough stopped"; }

shots="$(grep -o -- '--shot [0-9]*:[^ ]*' <<< "$script" | sed 's/^--shot [0-9]*://')"
[ -n "$shots" ] || fail "the walkthrough takes no screenshot"
game="$(sed -n 's/^tul new //p' <<< "$script" | head -n 1)"
for shot in $shots; do
  [ "$(head -c 8 "$work/$game/$shot" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$shot is no PNG"
done
echo "the guide's walkthrough runs"
