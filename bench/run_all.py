#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs every benchmark on this machine and prints one table of figures and
ratios, each pair measured side by side in the same run."""
import argparse
import importlib
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

SUITES = ["bench_reader", "bench_import", "bench_growth", "bench_readback", "bench_window",
          "bench_library_window", "bench_shared", "bench_filters", "bench_network", "bench_reads",
          "bench_cards", "bench_text"]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    parser.add_argument("--work", default=os.path.join(HERE, "out"))
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    os.makedirs(args.work, exist_ok=True)

    rows = []
    for name in SUITES:
        try:
            suite = importlib.import_module(name)
        except ImportError:
            continue
        rows.extend(suite.run(build, args.work))

    width = max(len(r[0]) for r in rows)
    print("| %-*s | %-28s | %6s | %-14s |" % (width, "benchmark", "measured", "ratio", "target"))
    print("|-%s-|-%s-|-%s-|-%s-|" % ("-" * width, "-" * 28, "-" * 6, "-" * 14))
    for label, measured, ratio, target in rows:
        ratio_text = "" if ratio is None else "%.2f" % ratio
        print("| %-*s | %-28s | %6s | %-14s |" % (width, label, measured, ratio_text, target))


if __name__ == "__main__":
    main()
