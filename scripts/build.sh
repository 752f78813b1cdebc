#!/bin/bash
# Configures and builds into BUILD_DIR (default: build), warnings as errors.
# Extra arguments go to cmake; BUILD_TARGETS (default: everything) to ninja.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
mkdir -p "$build"
cmake -S "$root" -B "$build" -G Ninja -DTUL_WERROR=ON "$@" > "$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
# shellcheck disable=SC2086  # the targets are words
ninja -C "$build" ${BUILD_TARGETS:-}
