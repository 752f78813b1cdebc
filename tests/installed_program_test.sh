#!/bin/bash
# The program as installed into PREFIX: every file in its place, and the
# installed tul, given no game folder, plays the installed demo headless.
# usage: installed_program_test.sh PREFIX
set -euo pipefail
prefix="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }

for f in bin/tul share/applications/tul.desktop share/tul/game/SCR.AOS share/tul/game/GRP.AOS \
         share/icons/hicolor/16x16/apps/tul.png share/icons/hicolor/48x48/apps/tul.png \
         share/icons/hicolor/256x256/apps/tul.png; do
  [ -s "$prefix/$f" ] || fail "$f is not installed"
done
[ -x "$prefix/bin/tul" ] || fail "bin/tul cannot be run"
[ ! -e "$prefix/share/tul/game/.stage" ] || fail "the build's staging folder was installed"
grep -qx "Exec=$prefix/bin/tul play" "$prefix/share/applications/tul.desktop" || fail "the entry does not name the installed tul"
file_of() { head -c 8 "$1" | od -An -tx1 | tr -d ' \n'; }
[ "$(file_of "$prefix/share/icons/hicolor/48x48/apps/tul.png")" = 89504e470d0a1a0a ] || fail "the icon is no PNG"

"$prefix/bin/tul" --version | grep -q '^tul ' || fail "tul --version"
# The scratch prefix can be written, so the settings go to the installed game's save folder:
# that they appear there shows which demo was played.
rm -rf "$prefix/share/tul/game/save"
out="$("$prefix/bin/tul" play --headless --until 3000 2>&1)" || fail "the installed demo did not play: $out"
[ -z "$out" ] || fail "the installed demo said: $out"
[ -s "$prefix/share/tul/game/save/system.dat" ] || fail "the installed tul did not play the installed demo"
echo "installed program plays the installed demo"
