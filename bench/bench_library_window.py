#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Library window benchmark, on Qt's offscreen platform, over a library file of
100,000 spells: File, Browse Library until the first rows are drawn (target
<= 1 s); the slowest keystroke of a name filter typed and rubbed out until its
rows are drawn (target <= 100 ms); and the peak resident memory with the window
open above the main window alone, against the size of the same library
exported as a spell file (target <= 3), each in a process of its own.

    python3 bench/bench_library_window.py [--build BUILD_DIR] [--count N]

run(build_dir, work) gives bench/run_all.py its table rows; measure(build_dir)
returns the figures as a dict.
"""
import argparse
import json
import os
import secrets
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate_exchange  # noqa: E402
from bench_window import figures  # noqa: E402

SPELLS = 100_000
TARGET_FIRST_ROWS_S = 1.0
TARGET_KEYSTROKE_S = 0.1
TARGET_MEMORY_RATIO = 3.0


def measure(build_dir, count=SPELLS, work=None):
    program = os.path.join(build_dir, "bench", "bench_library_window")
    tool = os.path.join(build_dir, "bin", "tw-library")
    with tempfile.TemporaryDirectory(prefix="tw-bench-library-window-", dir=work) as folder:
        spells = os.path.join(folder, "bench.spel")
        generate_exchange.write(count, spells)
        library = os.path.join(folder, "bench.mdb")
        # A password and a state folder of the benchmark's own; neither is printed.
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", TW_LIBRARY=library,
                   TW_LIBRARY_PASSWORD=secrets.token_hex(16),
                   XDG_STATE_HOME=os.path.join(folder, "state"))
        subprocess.run([tool, "create"], env=env, check=True, stdout=subprocess.DEVNULL)
        subprocess.run([tool, "import", spells], env=env, check=True, stdout=subprocess.DEVNULL)
        exported = os.path.join(folder, "exported.spel")
        subprocess.run([tool, "export", "-o", exported], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        exported_mb = os.path.getsize(exported) / 1e6
        timing = figures([program], env)
        empty = figures([program, "--rss-empty"], env)
        opened = figures([program, "--rss-open"], env)

    memory_ratio = (opened["peak_rss_kb"] - empty["peak_rss_kb"]) * 1024 / (exported_mb * 1e6)
    return {
        "spells": timing["spells"],
        "exported_mb": round(exported_mb, 1),
        "first_rows_s": timing["first_rows_s"],
        "whole_read_s": timing["whole_read_s"],
        "keystroke_s": timing["keystroke_s"],
        "sort_s": timing["sort_s"],
        "rss_empty_mb": round(empty["peak_rss_kb"] / 1024, 1),
        "rss_open_mb": round(opened["peak_rss_kb"] / 1024, 1),
        "memory_ratio": round(memory_ratio, 2),
        "ok": (timing["spells"] == count and timing["fewest_rows"] == 0
               and timing["first_rows_s"] <= TARGET_FIRST_ROWS_S
               and timing["keystroke_s"] <= TARGET_KEYSTROKE_S
               and memory_ratio <= TARGET_MEMORY_RATIO),
    }


def run(build_dir, work=None):
    """Rows of (benchmark, measured, ratio, target) for bench/run_all.py."""
    r = measure(build_dir, work=work)
    n = r["spells"]
    return [
        ("library window first rows, %d spells" % n, "%.3f s" % r["first_rows_s"], None,
         "<= %g s" % TARGET_FIRST_ROWS_S),
        ("library window whole library read, %d spells" % n, "%.3f s" % r["whole_read_s"], None,
         ""),
        ("library window filter keystroke, %d spells (slowest)" % n,
         "%.3f s" % r["keystroke_s"], None, "<= %g s" % TARGET_KEYSTROKE_S),
        ("library window peak memory above main window, per exported byte",
         "%.0f MB vs %.0f MB (%.0f MB file)" % (r["rss_open_mb"], r["rss_empty_mb"],
                                               r["exported_mb"]),
         r["memory_ratio"], "<= %g" % TARGET_MEMORY_RATIO),
    ]


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build", help="build folder (default: build)")
    parser.add_argument("--count", type=int, default=SPELLS)
    args = parser.parse_args(argv)
    r = measure(os.path.abspath(args.build), args.count)
    print(json.dumps(r, indent=2))
    return 0 if r["ok"] else 1


if __name__ == "__main__":
    sys.exit(main())
