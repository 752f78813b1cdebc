#!/bin/bash
# Sets up what is missing, builds the engine and the demo game (not the tests),
# and plays the demo game in a window.
# Arguments go to `tul play` (for example a game folder or --fullscreen).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
echo "Building the engine and the demo game (the first build takes a few minutes)..."
BUILD_TARGETS="tul game" "$root/scripts/build.sh"
exec "$root/build/tul" play "$@"
