#!/bin/bash
# Sets up what is missing, builds and runs the whole test suite.
# With --sanitize the suite runs in an address,undefined sanitizer build (build-asan/).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
jobs="$(nproc)"
if [ "${1:-}" = "--sanitize" ]; then
  export BUILD_DIR="$root/build-asan"
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  "$root/scripts/build.sh" -DTUL_SANITIZE=address,undefined -DTUL_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
else
  export BUILD_DIR="$root/build"
  "$root/scripts/build.sh"
fi
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$jobs"
