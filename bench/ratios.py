#!/usr/bin/env python3
"""Runs benchmark programs on one core, several times, and prints the ratios of
the pairs listed in bench/ratios.txt: reference time / benchmark time, so that
above 1 means faster than the reference. A goal is met when the ratio reaches
it (goal 0: a row for information).

Each benchmark's time is the fastest of all its repetitions over all runs: on a
shared machine other work only ever adds time, so the minimum is the figure
least disturbed by it.

    bench/ratios.py [--build build] [--core 6] [--runs 3] [--repetitions 5] [--base OTHER_BUILD]

With --base the programs of another build (for example one of an older
commit) run in alternation with these, and rows written "base:NAME" refer to
that build's benchmarks.
"""
import argparse
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def run(program, core, repetitions):
    out = subprocess.run(
        ["taskset", "-c", str(core), program, "--benchmark_format=json",
         f"--benchmark_repetitions={repetitions}"],
        check=True, capture_output=True, text=True).stdout
    times = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") != "iteration" or b.get("error_occurred"):
            continue
        name = b["run_name"]
        t = b["real_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
        times[name] = min(times.get(name, t), t)
    return times


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--base")
    ap.add_argument("--core", type=int, default=6)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--repetitions", type=int, default=5)
    ap.add_argument("--table", default=os.path.join(HERE, "ratios.txt"))
    args = ap.parse_args()

    rows = []
    for line in open(args.table, encoding="utf-8"):
        line = line.strip()
        if line and not line.startswith("#"):
            program, goal, bench, ref = (f.strip() for f in line.split("|"))
            rows.append((program, float(goal), bench, ref))

    times = {}
    for _ in range(args.runs):
        for program in sorted({r[0] for r in rows}):
            wants_base = any(r[0] == program and r[3].startswith("base:") for r in rows)
            builds = [("", args.build)] + ([("base:", args.base)] if args.base and wants_base else [])
            for prefix, build in builds:
                path = os.path.join(build, program)
                if not os.path.exists(path):
                    continue
                for name, t in run(path, args.core, args.repetitions).items():
                    key = (program, prefix + name)
                    times[key] = min(times.get(key, t), t)

    print("| Program | Benchmark | Reference | Time | Reference time | Ratio | Goal | Met |")
    print("|---|---|---|---|---|---|---|---|")
    for program, goal, bench, ref in rows:
        b, r = times.get((program, bench)), times.get((program, ref))
        if b is None or r is None:
            print(f"| {program} | {bench} | {ref} | missing | | | | |")
            continue
        ratio = r / b
        met = "—" if goal == 0 else "yes" if ratio >= goal else "no"
        fmt = lambda t: f"{t * 1e3:.3f} ms" if t >= 1e-3 else f"{t * 1e6:.2f} µs" if t >= 1e-6 else f"{t * 1e9:.1f} ns"
        print(f"| {program} | {bench} | {ref} | {fmt(b)} | {fmt(r)} | {ratio:.2f} | {goal:g} | {met} |")


if __name__ == "__main__":
    sys.exit(main())
