#!/bin/bash
# The soak: the demo played by itself (`tul play --headless --autoplay`) for
# SECONDS of virtual time (default 600, ten minutes) from a fresh save folder,
# beside its reference in the same run: the same virtual time with no input,
# the demo waiting at its title menu. Prints for each the wall and CPU time,
# virtual seconds played per wall second, and the autoplay's peak resident
# memory after the warm-up in the first and in the second half of the run
# (flat within 5 % is the goal).
# usage: bench/soak_bench.sh [SECONDS] [SEED]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
seconds="${1:-600}"
seed="${2:-1}"
save="$(mktemp -d)"
trap 'rm -rf "$save"' EXIT
python3 - "$build/tul" "$save" "$seconds" "$seed" <<'PY'
import os, re, resource, subprocess, sys, time
tul, save, seconds, seed = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]

def run(name, args):
    folder = os.path.join(save, name)
    os.makedirs(folder)
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    out = subprocess.run([tul, "play", "--headless", "--save-dir", folder] + args,
                         check=True, capture_output=True, text=True).stdout
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    print(f"{name}: wall {wall:.2f} s, cpu {cpu:.2f} s, {seconds / wall:.0f} virtual s per wall s")
    return out

idle = run("idle", ["--until", str(seconds * 1000)])
soak = run("autoplay", ["--autoplay", str(seconds), "--seed", seed])
summary = [l for l in soak.splitlines() if l.startswith("autoplay:") and "played" in l][0]
print(summary)
m = re.search(r"at most (\d+) kB from the warm-up to the middle, (\d+) kB from the middle to the end", summary)
middle, end = int(m.group(1)), int(m.group(2))
print(f"peak resident memory, second half against first: {100 * (end - middle) / middle:+.2f} % (goal: within 5 %)")
others = [l for l in soak.splitlines() if not l.startswith("autoplay:")]
print(f"other lines: {len(others)}" + "".join("\n  " + l for l in others[:10]))
PY
