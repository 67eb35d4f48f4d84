#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Window benchmark, on Qt's offscreen platform: File, Open of a 100,000-spell
file (list filled, first spell shown, window drawn) against the reader alone on
the same file, in one process, best of several runs; a sort by each column;
checking and clearing every row; and the peak resident memory of the window
with the file open against the empty window, each in a process of its own,
for that file and for a file of about 1.4 million small (60-byte) spells.

    python3 bench/bench_window.py [--build BUILD_DIR] [--count N] [--runs R]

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

SPELLS = 100_000
SMALL_SPELLS = 1_430_000  # about 86 MB of 60-byte spell lines, as the reader's memory row
TARGET_OPEN_RATIO = 2.0
TARGET_SORT_S = 0.3
TARGET_CHECK_S = 0.1
TARGET_MEMORY_RATIO = 3.0
HUGE_FIELD = 10_000_000
TARGET_DETAILS_S = 1.0


def write_huge_fields(path):
    """Two spells, one with a 10 MB description without a blank, one with a 10 MB name."""
    def line(name, description):
        fields = [name, b"3", b"Common", b"x", b"1", b"10", b"V,S", b"10 yards", b"1 round",
                  b"One creature", b"Round(s)", b"1", b"None", description, b"Bench",
                  b"Alteration"]
        return b"||".join(fields)
    with open(path, "wb") as out:
        out.write(b"For Tomewright Use Only\r\n2\r\n")
        out.write(line(b"Long Description", b"x" * HUGE_FIELD) + b"\r\n")
        out.write(line(b"N" * HUGE_FIELD, b"Short.") + b"\r\n")


def _program(build_dir):
    return os.path.join(build_dir, "bench", "bench_window")


def figures(args, env):
    """Runs a window benchmark program; its last line of output is its figures as JSON."""
    # The offscreen platform warns about what it cannot do (raise a window...);
    # its stderr is shown only when the program fails.
    result = subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if result.returncode != 0:
        raise RuntimeError("%s failed: %s" % (os.path.basename(args[0]),
                                              result.stderr.decode(errors="replace")))
    return json.loads(result.stdout.decode().strip().splitlines()[-1])


def measure(build_dir, count=SPELLS, runs=3, work=None, small_count=SMALL_SPELLS):
    program = _program(build_dir)
    tool = os.path.join(build_dir, "bin", "tw-library")
    own_work = work is None
    work = work or tempfile.mkdtemp(prefix="tw-bench-window-")
    path = generate_exchange.cached(count, work)
    file_mb = round(os.path.getsize(path) / 1e6, 1)

    # A library of the benchmark's own, so the window loads as it would for a user.
    password = secrets.token_hex(16)
    library = os.path.join(work, "bench-window-%s.mdb" % secrets.token_hex(4))
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", TW_LIBRARY=library,
               TW_LIBRARY_PASSWORD=password)
    subprocess.run([tool, "--library", library, "create"], env=env, check=True,
                   stdout=subprocess.DEVNULL)
    try:
        timing = figures([program, path, str(runs)], env)
        empty = figures([program, path, "--rss-empty"], env)
        opened = figures([program, path, "--rss-open"], env)
        small = generate_exchange.cached_small(small_count, work)
        try:
            small_mb = os.path.getsize(small) / 1e6
            small_opened = figures([program, small, "--rss-open"], env)
        finally:
            if own_work:
                os.remove(small)
        huge = os.path.join(work, "bench-huge-fields.spel")
        write_huge_fields(huge)
        try:
            details = figures([program, huge, "--details"], env)
        finally:
            os.remove(huge)
    finally:
        os.remove(library)
        if own_work:
            os.remove(path)
            os.rmdir(work)

    small_memory_ratio = ((small_opened["peak_rss_kb"] - empty["peak_rss_kb"]) * 1024
                          / (small_mb * 1e6))
    return {
        "spells": timing["spells"],
        "file_mb": file_mb,
        "reader_s": timing["reader_s"],
        "window_open_s": timing["window_open_s"],
        "open_ratio": timing["open_ratio"],
        "sort_s": timing["sort_s"],
        "check_all_s": timing["check_all_s"],
        "rss_empty_mb": round(empty["peak_rss_kb"] / 1024, 1),
        "rss_open_mb": round(opened["peak_rss_kb"] / 1024, 1),
        "small_spells": small_opened["rows"],
        "small_file_mb": round(small_mb, 1),
        "rss_small_open_mb": round(small_opened["peak_rss_kb"] / 1024, 1),
        "small_memory_ratio": small_memory_ratio,
        "details_huge_s": details["details_s"],
        "ok": (timing["open_ratio"] <= TARGET_OPEN_RATIO and timing["sort_s"] < TARGET_SORT_S
               and timing["check_all_s"] < TARGET_CHECK_S
               and details["rows"] == 2 and details["messages"] == 0
               and details["details_s"] < TARGET_DETAILS_S
               and small_opened["rows"] == small_count
               and small_memory_ratio <= TARGET_MEMORY_RATIO),
    }


def run(build_dir, work=None):
    """Rows of (benchmark, measured, ratio, target) for bench/run_all.py."""
    r = measure(build_dir, work=work)
    n = r["spells"]
    return [
        ("window open vs reader, %d spells (%.0f MB)" % (n, r["file_mb"]),
         "%.3f s vs %.3f s" % (r["window_open_s"], r["reader_s"]), r["open_ratio"],
         "<= %g" % TARGET_OPEN_RATIO),
        ("window sort by a column, %d rows (slowest)" % n, "%.3f s" % r["sort_s"], None,
         "< %g s" % TARGET_SORT_S),
        ("window check all, %d rows" % n, "%.3f s" % r["check_all_s"], None,
         "< %g s" % TARGET_CHECK_S),
        ("window shows a spell with a 10 MB field (slowest)", "%.3f s" % r["details_huge_s"],
         None, "< %g s" % TARGET_DETAILS_S),
        # Memory the open file costs above the empty window, per byte of file.
        ("window peak memory above empty, per file byte",
         "%.0f MB vs %.0f MB empty" % (r["rss_open_mb"], r["rss_empty_mb"]),
         (r["rss_open_mb"] - r["rss_empty_mb"]) / r["file_mb"], "<= %g" % TARGET_MEMORY_RATIO),
        ("window peak memory above empty, %d small spells (%.0f MB), per file byte"
         % (r["small_spells"], r["small_file_mb"]),
         "%.0f MB vs %.0f MB empty" % (r["rss_small_open_mb"], r["rss_empty_mb"]),
         r["small_memory_ratio"], "<= %g" % TARGET_MEMORY_RATIO),
    ]


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build", help="build folder (default: build)")
    parser.add_argument("--count", type=int, default=SPELLS)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--small-count", type=int, default=SMALL_SPELLS)
    args = parser.parse_args(argv)
    r = measure(os.path.abspath(args.build), args.count, args.runs,
                small_count=args.small_count)
    print(json.dumps(r, indent=2))
    return 0 if r["ok"] else 1


if __name__ == "__main__":
    sys.exit(main())
