#!/bin/bash
# Sets up what is missing, builds, and plays the bundled demo game in a window.
# Arguments go to `tul play` (for example a game folder or --fullscreen).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" > /dev/null
exec "$root/build/tul" play "$@"
