#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Growth benchmark: `tw-library import` of 10 new spells into a library that
holds 100,000 spells, against the same import into an empty library. Both are
timed as whole processes; the target is a ratio of at most 2, so that the cost
of an import follows what it imports, not the size of the library.

    python3 bench/bench_growth.py [--build BUILD_DIR] [--size N] [--runs R]

run(build_dir, work) gives bench/run_all.py its table row; measure(build_dir,
work) returns the figures as a dict.
"""
import argparse
import os
import random
import secrets
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate_exchange  # noqa: E402

TARGET_RATIO = 2.0
NEW_SPELLS = 10


def _run(args, env):
    start = time.perf_counter()
    result = subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        raise RuntimeError("%s failed: %s" % (" ".join(args[:4]),
                                              result.stderr.decode(errors="replace")))
    return elapsed, result.stdout.decode()


def _new_spells(path, first):
    """NEW_SPELLS spells whose names the large file does not hold."""
    rng = random.Random(7)
    with open(path, "wb") as out:
        out.write(b"For Tomewright Use Only\r\n%d\r\n" % NEW_SPELLS)
        for i in range(first, first + NEW_SPELLS):
            out.write(generate_exchange.spell_line(i, rng).encode("cp1252") + b"\r\n")


def measure(build_dir, work, size=100000, runs=3):
    tool = os.path.join(build_dir, "bin", "tw-library")
    password = secrets.token_hex(16)  # the benchmark's own; never printed
    env = dict(os.environ, TW_LIBRARY_PASSWORD=password)
    env.pop("TW_LIBRARY", None)
    large_file = generate_exchange.cached(size, work)
    with tempfile.TemporaryDirectory(prefix="tw-bench-growth-") as tmp:
        empty = os.path.join(tmp, "empty.mdb")
        _run([tool, "--library", empty, "create"], env)
        large = os.path.join(tmp, "large.mdb")
        shutil.copyfile(empty, large)
        _run([tool, "--library", large, "import", large_file], env)
        small = os.path.join(tmp, "new.spel")
        _new_spells(small, size)

        into_empty, into_large = [], []
        for i in range(runs):
            for source, times in ((empty, into_empty), (large, into_large)):
                target = os.path.join(tmp, "run-%d.mdb" % i)
                shutil.copyfile(source, target)
                elapsed, out = _run([tool, "--library", target, "import", small], env)
                if ": %d spells added" % NEW_SPELLS not in out:
                    raise RuntimeError("the import did not add the new spells: " + out)
                times.append(elapsed)
                os.remove(target)

    empty_s = statistics.median(into_empty)
    large_s = statistics.median(into_large)
    ratio = large_s / empty_s
    return {"size": size, "into_large_s": round(large_s, 3), "into_empty_s": round(empty_s, 3),
            "ratio": round(ratio, 2), "target_ratio": TARGET_RATIO, "ok": ratio <= TARGET_RATIO}


def run(build_dir, work):
    """Rows of (benchmark, measured, ratio, target) for bench/run_all.py."""
    r = measure(build_dir, work)
    return [("import %d new spells: %d-spell vs empty library" % (NEW_SPELLS, r["size"]),
             "%.3f s vs %.3f s" % (r["into_large_s"], r["into_empty_s"]),
             r["ratio"], "<= %g" % TARGET_RATIO)]


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build", help="build folder (default: build)")
    parser.add_argument("--work", default=os.path.join(tempfile.gettempdir(), "tw-bench"))
    parser.add_argument("--size", type=int, default=100000)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args(argv)
    os.makedirs(args.work, exist_ok=True)
    r = measure(os.path.abspath(args.build), args.work, args.size, args.runs)
    print("import %d new spells into %d spells: %.3f s, into an empty library: %.3f s, "
          "ratio %.2f (target <= %.1f) %s"
          % (NEW_SPELLS, r["size"], r["into_large_s"], r["into_empty_s"], r["ratio"],
             r["target_ratio"], "ok" if r["ok"] else "MISSED"))
    return 0 if r["ok"] else 1


if __name__ == "__main__":
    sys.exit(main())
