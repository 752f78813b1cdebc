#!/bin/bash
# Builds the demo game: scripts to CP932 with CR LF, packed into the five archives.
# usage: build-game.sh TUL_BINARY SOURCE_DIR OUT_DIR
set -euo pipefail
shopt -s nullglob
tul="$1"; src="$2"; out="$3"
mkdir -p "$out/txt"
for f in "$src"/scripts/*.txt; do
  name=$(basename "$f" .txt | tr '[:lower:]' '[:upper:]')
  sed 's/$/\r/' "$f" | iconv -f UTF-8 -t CP932 > "$out/txt/$name.TXT"
done
