#!/bin/bash
# Runs every fuzz target (or those named) in parallel for MINUTES minutes, each
# from its seed corpus in fuzz/corpus/, and prints per target the executions,
# the coverage reached and the findings. Exit 1 when a target found something.
#
# usage: scripts/fuzz.sh MINUTES [TARGET...]
#   FUZZ_BUILD  build folder (default build-fuzz; configured with clang when missing)
#   FUZZ_CPUS   CPUs the targets share, as taskset takes them (e.g. 0-5; default: all)
#   FUZZ_OUT    where corpora, logs and findings go (default FUZZ_BUILD/fuzz-runs/DATE)
#   FUZZ_JOBS   build jobs (default 6)
#   FUZZ_NO_BUILD=1  runs the targets as they are built in FUZZ_BUILD, so that a
#               long campaign keeps one build while the tree is edited
#   FUZZ_RUNS   a target stops after this many executions (e.g. 10000000),
#               leaving its CPU share to the others; default: only the time ends it
#   FUZZ_WORKERS  processes per target (default 1), sharing its working corpus
#               (libFuzzer reloads it); FUZZ_RUNS is then split among them and
#               the summary adds up their executions and rates
#   FUZZ_TMP    where the targets' temporary folders go (default: /dev/shm when
#               it is there, else FUZZ_OUT): the targets that write files in
#               their game or save folder run several times faster in memory
# The targets' temporary folders live in a folder of this run made there, removed at the end.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
minutes="${1:?usage: scripts/fuzz.sh MINUTES [TARGET...]}"
shift
build="${FUZZ_BUILD:-$root/build-fuzz}"
out="${FUZZ_OUT:-$build/fuzz-runs/$(date -u +%Y%m%dT%H%M%SZ)}"

if [ -z "${FUZZ_NO_BUILD:-}" ] && [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DTUL_FUZZ=ON -DTUL_TESTS=OFF -DTUL_BENCH=OFF \
    > "$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
fi
if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(cd "$root/fuzz" && ls fuzz_*.cpp | sed 's/\.cpp$//')
fi
if [ -z "${FUZZ_NO_BUILD:-}" ]; then
  ninja -C "$build" -j "${FUZZ_JOBS:-6}" "${targets[@]}" > "$build/fuzz-build.log" 2>&1 ||
    { tail -40 "$build/fuzz-build.log"; exit 1; }
fi

workers="${FUZZ_WORKERS:-1}"
runs=()
if [ -n "${FUZZ_RUNS:-}" ]; then runs=(-runs=$(((FUZZ_RUNS + workers - 1) / workers))); fi
pin=()
if [ -n "${FUZZ_CPUS:-}" ]; then pin=(taskset -c "$FUZZ_CPUS"); fi
tmp_base="${FUZZ_TMP:-}"
if [ -z "$tmp_base" ]; then
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then tmp_base=/dev/shm; else tmp_base="$out"; fi
fi
mkdir -p "$out/logs" "$out/findings"
tmp=$(mktemp -d "$tmp_base/tul-fuzz.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# Stopped early, the workers stop with it and the folder still goes (a run started
# in the background ignores INT: stop it with TERM).
trap 'kill $(jobs -p) 2>/dev/null; wait; exit 143' INT TERM

for t in "${targets[@]}"; do
  mkdir -p "$out/corpus/$t" "$tmp/$t"
  seeds=()
  if [ -d "$root/fuzz/corpus/$t" ]; then seeds=("$root/fuzz/corpus/$t"); fi
  # New inputs go to the first folder; the seeds are only read.
  for w in $(seq 1 "$workers"); do
    TMPDIR="$tmp/$t" "${pin[@]}" "$build/$t" -max_total_time=$((minutes * 60)) -print_final_stats=1 "${runs[@]}" \
      -timeout=30 -rss_limit_mb=2560 -max_len=65536 -artifact_prefix="$out/findings/$t-" \
      "$out/corpus/$t" "${seeds[@]}" > "$out/logs/$t.$w.log" 2>&1 &
  done
done
wait || true

# Findings are crashes, leaks, timeouts and memory exhaustion; inputs slower
# than 10 s are listed apart.
printf '%-22s %14s %10s %10s %9s %6s\n' target executions exec/s coverage findings slow
status=0
for t in "${targets[@]}"; do
  logs=("$out/logs/$t".*.log)
  execs=$(awk '/^stat::number_of_executed_units:/ {n += $2; seen = 1} END {if (seen) print n}' "${logs[@]}")
  rate=$(awk '/^stat::average_exec_per_sec:/ {n += $2} END {print n}' "${logs[@]}")
  cov=$(for log in "${logs[@]}"; do grep -o 'cov: [0-9]*' "$log" | tail -1 | awk '{print $2}'; done | sort -n | tail -1)
  findings=$(find "$out/findings" -name "$t-*" ! -name "$t-slow-unit-*" | wc -l)
  slow=$(find "$out/findings" -name "$t-slow-unit-*" | wc -l)
  printf '%-22s %14s %10s %10s %9s %6s\n' "$t" "${execs:-?}" "${rate:-?}" "${cov:-?}" "$findings" "$slow"
  if [ "$findings" -gt 0 ] || [ -z "$execs" ]; then status=1; fi
done
echo "logs, corpora and findings: $out"
exit $status
