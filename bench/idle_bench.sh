#!/bin/bash
# CPU cost of a still screen: plays the demo game in a window for SECONDS
# (default 20) of wall time, from a fresh save folder so that it stops at its
# title menu, and prints the process's CPU time as a share of one core,
# for the whole run and for the still screen after the first seconds.
# The window goes to SDL's dummy video driver unless DISPLAY is set (run it
# under `xvfb-run -s "-screen 0 1920x1080x24"` to measure an X server's share
# too). A screenshot of the last second shows where the game stood.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
seconds="${1:-20}"
save="$(mktemp -d)"
trap 'rm -rf "$save"' EXIT
[ -n "${DISPLAY:-}" ] || export SDL_VIDEODRIVER=dummy
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
python3 - "$build/tul" "$build/game" "$save" "$seconds" <<'PY'
import os, resource, subprocess, sys, time
tul, game, save, seconds = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
ms = int(seconds * 1000)
warm = min(5.0, seconds / 2)  # start-up and the first lines are over by then
tick = os.sysconf("SC_CLK_TCK")
def cpu_of(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / tick
start = time.monotonic()
child = subprocess.Popen([tul, "play", game, "--window", "--save-dir", save, "--until", str(ms),
                          "--shot", f"{ms - 1000}:{save}/last.png"])
time.sleep(warm)
warm_cpu, warm_at = cpu_of(child.pid), time.monotonic()
time.sleep(max(0.0, seconds - warm - 0.5))
still_cpu, still_at = cpu_of(child.pid), time.monotonic()
if child.wait() != 0:
    sys.exit("tul failed")
wall = time.monotonic() - start
used = resource.getrusage(resource.RUSAGE_CHILDREN)
cpu = used.ru_utime + used.ru_stime
print(f"wall {wall:.1f} s, cpu {cpu:.2f} s (user {used.ru_utime:.2f}, system {used.ru_stime:.2f}): "
      f"{100 * cpu / wall:.1f} % of one core; at the title after {warm:.0f} s: "
      f"{100 * (still_cpu - warm_cpu) / (still_at - warm_at):.2f} %")
PY
