#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Read-back benchmarks: `tw-library export` of 100,000 stored spells (three
schools each) against `tw-library show` of the file it wrote, both whole
processes, target a ratio of at most 3; and `tw-library cards` of 1,000 spells,
target at most 5 s.

    python3 bench/bench_readback.py [--build BUILD_DIR] [--count N] [--runs R]

run(build_dir, work) gives bench/run_all.py its table rows; measure(build_dir)
returns the figures as a dict.
"""
import argparse
import os
import secrets
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate_exchange  # noqa: E402

EXPORT_TARGET_RATIO = 3.0
CARDS_TARGET_S = 5.0
CARDS_COUNT = 1000


def _timed(args, env):
    start = time.perf_counter()
    result = subprocess.run(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        raise RuntimeError("%s failed: %s" % (" ".join(args[1:3]),
                                              result.stderr.decode(errors="replace")))
    return elapsed


def measure(build_dir, count=100000, runs=3):
    tool = os.path.join(build_dir, "bin", "tw-library")
    # A password of the benchmark's own; it is never printed.
    env = dict(os.environ, TW_LIBRARY_PASSWORD=secrets.token_hex(16))
    env.pop("TW_LIBRARY", None)
    with tempfile.TemporaryDirectory(prefix="tw-bench-readback-") as work:
        spells = os.path.join(work, "bench.spel")
        generate_exchange.write(count, spells)
        library = os.path.join(work, "bench.mdb")
        subprocess.run([tool, "--library", library, "create"], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        subprocess.run([tool, "--library", library, "import", spells], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        exported = os.path.join(work, "exported.spel")
        export_times, show_times = [], []
        for _ in range(runs):
            export_times.append(_timed([tool, "--library", library, "export", "-o", exported], env))
            show_times.append(_timed([tool, "show", exported], env))

        cards_file = os.path.join(work, "cards.spel")
        generate_exchange.write(CARDS_COUNT, cards_file)
        pdf = os.path.join(work, "cards.pdf")
        cards_times = [_timed([tool, "cards", cards_file, "-o", pdf], env) for _ in range(runs)]

    export_s = statistics.median(export_times)
    show_s = statistics.median(show_times)
    cards_s = statistics.median(cards_times)
    return {
        "spells": count,
        "export_s": round(export_s, 3),
        "show_s": round(show_s, 3),
        "export_ratio": round(export_s / show_s, 2),
        "cards": CARDS_COUNT,
        "cards_s": round(cards_s, 3),
        "ok": export_s / show_s <= EXPORT_TARGET_RATIO and cards_s <= CARDS_TARGET_S,
    }


def run(build_dir, work=None):
    """Rows of (benchmark, measured, ratio, target) for bench/run_all.py."""
    r = measure(build_dir)
    return [("tw-library export vs show, %d spells" % r["spells"],
             "%.3f s vs %.3f s" % (r["export_s"], r["show_s"]), r["export_ratio"],
             "<= %g" % EXPORT_TARGET_RATIO),
            ("tw-library cards, %d spells, whole process" % r["cards"], "%.3f s" % r["cards_s"],
             None, "<= %g s" % CARDS_TARGET_S)]


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build", help="build folder (default: build)")
    parser.add_argument("--count", type=int, default=100000)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args(argv)
    r = measure(args.build, args.count, args.runs)
    print("export %d spells %.3f s, show %.3f s, ratio %.2f (target <= %g); "
          "cards of %d spells %.3f s (target <= %g s) %s"
          % (r["spells"], r["export_s"], r["show_s"], r["export_ratio"], EXPORT_TARGET_RATIO,
             r["cards"], r["cards_s"], CARDS_TARGET_S, "ok" if r["ok"] else "MISSED"))
    return 0 if r["ok"] else 1


if __name__ == "__main__":
    sys.exit(main())
