#!/bin/bash
# CPU cost of a still screen: plays the demo game in a window for SECONDS
# (default 20) of wall time, from a fresh save folder so that it stops at its
# title menu (another game at its first prompts), and prints the process's
# CPU time as a share of one core, for the whole run and for the still screen
# after the first seconds (with each thread's share). GAME_DIR (default: the
# demo) is the game played.
# The window goes to SDL's dummy video driver unless DISPLAY is set (run it
# under `xvfb-run -s "-screen 0 1920x1080x24"` to measure an X server's share
# too). A screenshot of the last second shows where the game stood.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
seconds="${1:-20}"  # usage: idle_bench.sh [SECONDS [GAME_DIR | still | wait]]
game="${2:-$build/game}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
save="$tmp/save"
mkdir "$save"
# "still": the starter game's prompt without prompt icons (nothing animates);
# "wait": the same game in a timed wait of a minute before its first line.
if [ "$game" = still ] || [ "$game" = wait ]; then
  kind="$game"
  game="$tmp/game"
  "$build/tul" new "$game" > /dev/null
  python3 - "$game/txt/TITLE.TXT" "$kind" <<'PY'
import sys
path, kind = sys.argv[1], sys.argv[2]
text = open(path, encoding="cp932").read()
if kind == "still":
    text = "\n".join(l for l in text.split("\n") if not l.startswith(("wnd(0,PP", "wnd(0,FP")))
else:
    text = text.replace(":again\n", ":again\nwait(60000)\n", 1)
open(path, "w", encoding="cp932").write(text)
PY
fi
[ -n "${DISPLAY:-}" ] || export SDL_VIDEODRIVER=dummy
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
python3 - "$build/tul" "$game" "$save" "$seconds" <<'PY'
import os, resource, subprocess, sys, time
tul, game, save, seconds = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
ms = int(seconds * 1000)
warm = min(5.0, seconds / 2)  # start-up and the first lines are over by then
def threads_of(pid):
    # Run time per thread in ns (exact, unlike the clock-tick counts of stat).
    out = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                ns = int(f.read().split()[0])
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                name = "engine" if tid == str(pid) else f.read().strip()
        except OSError:
            continue
        out[name] = out.get(name, 0) + ns
    return out
start = time.monotonic()
child = subprocess.Popen([tul, "play", game, "--window", "--save-dir", save, "--until", str(ms),
                          "--shot", f"{ms - 1000}:{save}/last.png"])
time.sleep(warm)
warm_cpu, warm_at = threads_of(child.pid), time.monotonic()
time.sleep(max(0.0, seconds - warm - 2.0))  # ends before the shot is written
still_cpu, still_at = threads_of(child.pid), time.monotonic()
if child.wait() != 0:
    sys.exit("tul failed")
wall = time.monotonic() - start
used = resource.getrusage(resource.RUSAGE_CHILDREN)
cpu = used.ru_utime + used.ru_stime
span_ns = (still_at - warm_at) * 1e9
share = {k: 100 * (v - warm_cpu.get(k, 0)) / span_ns for k, v in still_cpu.items()}
threads = ", ".join(f"{k} {v:.2f}" for k, v in sorted(share.items(), key=lambda kv: -kv[1]) if v >= 0.005)
print(f"wall {wall:.1f} s, cpu {cpu:.2f} s (user {used.ru_utime:.2f}, system {used.ru_stime:.2f}): "
      f"{100 * cpu / wall:.1f} % of one core; still after {warm:.0f} s: "
      f"{sum(share.values()):.2f} % ({threads})")
PY
