"""Reader benchmarks: the reader against the bare line-and-field split of the
same file (in one process, best of several runs), and `tw-library check` on it
as a whole process."""
import json
import os
import subprocess
import time

import generate_exchange

SPELLS = 100_000


def best_of(command, runs=5):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def run(build_dir, work):
    path = generate_exchange.cached(SPELLS, work)
    figures = json.loads(subprocess.check_output(
        [os.path.join(build_dir, "bench", "bench_reader"), path, "5"]))
    check_s = best_of([os.path.join(build_dir, "bin", "tw-library"), "check", path])
    size_mb = os.path.getsize(path) / 1e6
    return [
        ("reader vs bare split, %d spells (%.0f MB)" % (SPELLS, size_mb),
         "%.3f s vs %.3f s" % (figures["reader_s"], figures["split_s"]),
         figures["ratio"], "<= 3"),
        ("tw-library check, whole process", "%.3f s" % check_s, None, "well under 1 s"),
    ]
