# SPDX-License-Identifier: GPL-3.0-or-later
"""Reader benchmarks: the reader against the bare line-and-field split of the
same file (in one process, best of several runs), `tw-library check` on it as a
whole process, and the peak memory of `tw-library check` on a file of small
spells and on a file without a line end, above the same process on an empty file."""
import json
import os
import subprocess
import time

import generate_exchange

SPELLS = 100_000
SMALL_SPELLS = 1_430_000  # about 86 MB of 60-byte spell lines
UNENDED_BYTES = 300_000_000


def best_of(command, runs=5):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def peak_kib(command):
    """Peak resident memory of one process, in KiB, whatever its exit status."""
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    return usage.ru_maxrss, process.returncode


def memory_rows(build_dir, work):
    tool = os.path.join(build_dir, "bin", "tw-library")
    empty = os.path.join(work, "bench-empty.spel")
    with open(empty, "wb") as out:
        out.write(b"For Tomewright Use Only\r\n0\r\n")
    base_kib, _ = peak_kib([tool, "check", empty])
    small = generate_exchange.cached_small(SMALL_SPELLS, work)
    small_kib, status = peak_kib([tool, "check", small])
    if status != 0:
        raise RuntimeError("tw-library check failed on " + small)
    small_bytes = os.path.getsize(small)
    unended = generate_exchange.cached_unended(UNENDED_BYTES, work)
    unended_kib, status = peak_kib([tool, "check", unended])
    if status != 1:
        raise RuntimeError("tw-library check did not refuse " + unended)
    return [
        ("check memory, %d small spells (%.0f MB)" % (SMALL_SPELLS, small_bytes / 1e6),
         "%.0f MB above %.0f MB" % ((small_kib - base_kib) / 1024, base_kib / 1024),
         (small_kib - base_kib) * 1024 / small_bytes, "<= 3 per byte"),
        ("check memory, %d MB without a line end" % (UNENDED_BYTES // 1000000),
         "%.0f MB peak, refused" % (unended_kib / 1024), None, "<= 400 MB"),
    ]


def run(build_dir, work):
    path = generate_exchange.cached(SPELLS, work)
    figures = json.loads(subprocess.check_output(
        [os.path.join(build_dir, "bench", "bench_reader"), path, "5"]))
    check_s = best_of([os.path.join(build_dir, "bin", "tw-library"), "check", path])
    size_mb = os.path.getsize(path) / 1e6
    return [
        ("reader vs bare split, %d spells (%.0f MB), warm heap" % (SPELLS, size_mb),
         "%.3f s vs %.3f s" % (figures["reader_s"], figures["split_s"]),
         figures["ratio"], "<= 3"),
        ("tw-library check, whole process", "%.3f s" % check_s, None, "well under 1 s"),
    ] + memory_rows(build_dir, work)
