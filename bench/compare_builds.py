#!/usr/bin/env python3
"""Runs every benchmark of the given programs from two builds in alternation on
one core (base then this build, then the other way round, ...) and prints per
benchmark the fastest time of each build and base time / this build's time, so
that above 1 means this build is faster. The last column is the spread of the
per-run fastest times of each build: differences inside it are noise.

    bench/compare_builds.py --base OTHER_BUILD [--build build] [--core 6] [--runs 3]
                            [--repetitions 3] PROGRAM...
"""
import argparse
import os

from ratios import run


def fmt(t):
    return f"{t * 1e3:.3f} ms" if t >= 1e-3 else f"{t * 1e6:.2f} µs" if t >= 1e-6 else f"{t * 1e9:.1f} ns"


def spread(times):
    return f"{(max(times) / min(times) - 1) * 100:.0f} %"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--base", required=True)
    ap.add_argument("--core", type=int, default=6)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--repetitions", type=int, default=3)
    ap.add_argument("programs", nargs="+")
    args = ap.parse_args()

    print("| Program | Benchmark | Base | Now | Ratio | Spread of the runs (base / now) |")
    print("|---|---|---|---|---|---|")
    for program in args.programs:
        times = {}
        builds = [("base", args.base), ("now", args.build)]
        for i in range(args.runs):
            for tag, build in builds if i % 2 == 0 else reversed(builds):
                for name, t in run(os.path.join(build, program), args.core, args.repetitions).items():
                    times.setdefault(name, {}).setdefault(tag, []).append(t)
        for name, t in times.items():
            if "base" in t and "now" in t:
                b, n = t["base"], t["now"]
                print(f"| {program} | {name} | {fmt(min(b))} | {fmt(min(n))} | {min(b) / min(n):.2f} "
                      f"| {spread(b)} / {spread(n)} |", flush=True)


if __name__ == "__main__":
    main()
