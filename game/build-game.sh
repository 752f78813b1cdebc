#!/bin/bash
# Builds the demo game into OUT_DIR: assets from the generator, scripts converted
# to CP932 with CR LF, everything packed into the five archives.
# usage: build-game.sh TUL TUL_GAMEGEN SOURCE_DIR OUT_DIR
set -euo pipefail
shopt -s nullglob
tul="$1"; gamegen="$2"; src="$3"; out="$4"
stage="$out/.stage"
rm -rf "$stage"
mkdir -p "$stage/SCR" "$out"
"$gamegen" "$stage"

# Scripts: CP932 with CR LF, Huffman-compressed into SCR.AOS entries NAME.SCR.
rm -rf "$out/txt"
# prologue.txt stays UTF-8, marked with the byte order mark: the engine converts it when it loads it.
for f in "$src"/scripts/*.txt; do
  name=$(basename "$f" .txt | tr '[:lower:]' '[:upper:]')
  if [ "$name" = PROLOGUE ]; then
    { printf '\xEF\xBB\xBF'; sed 's/$/\r/' "$f"; } > "$stage/$name.TXT"
  else
    sed 's/$/\r/' "$f" | iconv -f UTF-8 -t CP932 > "$stage/$name.TXT"
  fi
  "$tul" huff pack "$stage/$name.TXT" "$stage/SCR/$name.SCR"
done

for arc in GRP SCR BGM SE CV; do
  files=("$stage/$arc"/*)
  "$tul" aos pack "$out/$arc.AOS" "${files[@]}"
done
# Loose files (folders such as movie/) are copied as they are.
cp -r "$stage/loose/." "$out/"
