#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Filtered reads of a 20,000-spell library on a private PostgreSQL server, through
tw_latency_proxy adding 5 ms to each chunk each way: the bytes the server sends
(counted at the proxy) and the round trips of

- `tw-library spells --name` matching one spell, target at most 64 KB;
- `tw-library export --name` of that one spell, reported;
- `tw-library spells` of the whole library, reported for scale.

    python3 bench/bench_filters.py [--build BUILD_DIR] [--count N]

run(build_dir, work) gives bench/run_all.py its table rows.
"""
import argparse
import csv
import io
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import bench_import  # noqa: E402
import bench_shared  # noqa: E402
import generate_exchange  # noqa: E402

TARGET_BYTES = 64 * 1024
DELAY_MS = 5
ONE = 12345  # the spell the filters take


class Proxy:
    """tw_latency_proxy in front of the server for the length of a with block."""

    def __init__(self, build_dir, port, folder):
        self.stats = os.path.join(folder, "proxy-stats")
        self.process = subprocess.Popen(
            [os.path.join(build_dir, "bin", "tw_latency_proxy"), "--target", str(port),
             "--delay-ms", str(DELAY_MS), "--stats", self.stats],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.port = int(self.process.stdout.readline())

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(10)

    def counts(self):
        values = {}
        if os.path.exists(self.stats):
            with open(self.stats, encoding="ascii") as f:
                for line in f:
                    key, _, value = line.partition(" ")
                    values[key] = int(value)
        return values

    def measured(self, args, env, cwd):
        """Bytes to the client and round trips of one whole process through the proxy."""
        before = self.counts()
        result = subprocess.run(args, env=env, cwd=cwd, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        if result.returncode != 0:
            raise RuntimeError("%s failed: %s" % (" ".join(args[3:5]),
                                                  bench_shared._first_line(result.stderr)))
        # The proxy writes its counts once it has seen the connection close.
        deadline = time.monotonic() + 10
        after = self.counts()
        while after.get("connections", 0) <= before.get("connections", 0):
            if time.monotonic() > deadline:
                raise RuntimeError("the proxy wrote no counts")
            time.sleep(0.05)
            after = self.counts()
        return ({k: after.get(k, 0) - before.get(k, 0)
                 for k in ("bytes_to_client", "round_trips")}, result.stdout)


def _fill(server, database, spells):
    """The spells' rows, copied straight into the library's tables."""
    spell_rows, school_rows = io.StringIO(), io.StringIO()
    spell_out, school_out = csv.writer(spell_rows), csv.writer(school_rows)
    for values, schools in bench_import.spell_rows(spells):
        spell_out.writerow(values)
        for school in schools:
            school_out.writerow([values[0], school])
    for table, columns, rows in (
            ("Spells", ", ".join(bench_import.SPELL_COLUMNS), spell_rows),
            ("SpellandSphere", '"Name", "Sphere"', school_rows)):
        copy = subprocess.run(
            ["psql", "-X", "-q", "-w", "-v", "ON_ERROR_STOP=1", "-h", server.host, "-p",
             server.port, "-U", server.user, "-d", database, "-c",
             'COPY "%s" (%s) FROM STDIN WITH (FORMAT csv)' % (table, columns)],
            input=rows.getvalue().encode("utf-8"), env=server.env, stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE)
        if copy.returncode != 0:
            raise RuntimeError("psql COPY failed: " + bench_shared._first_line(copy.stderr))
    server.psql(database, "-c", "ANALYZE")


def measure(build_dir, count=20000):
    tool = os.path.join(build_dir, "bin", "tw-library")
    with bench_shared.Server() as server, \
            tempfile.TemporaryDirectory(prefix="tw-bench-filters-") as work:
        spells = os.path.join(work, "bench.spel")
        generate_exchange.write(count, spells)
        bench_shared._tool_library(server, tool, "filters", work)
        _fill(server, "filters", spells)
        name = next(v for i, (v, _) in enumerate(bench_import.spell_rows(spells))
                    if i == ONE % count)[0]
        with Proxy(build_dir, server.port, work) as proxy:
            uri = "postgresql://%s@%s:%d/filters" % (server.user, server.host, proxy.port)
            figures = {}
            for key, args in (("one", ["spells", "--name", name]),
                              ("export", ["export", "--name", name, "-o", "one.spel"]),
                              ("whole", ["spells"])):
                counts, out = proxy.measured([tool, "--library", uri] + args, server.env, work)
                lines = out.count(b"\n")
                expected = {"one": 2, "export": 1, "whole": count + 1}[key]
                if lines != expected:
                    raise RuntimeError("%s printed %d lines, not %d" % (key, lines, expected))
                figures[key] = counts
    return figures


def _row(label, counts, target):
    return (label, "%.1f KB, %d round trips" % (counts["bytes_to_client"] / 1024,
                                               counts["round_trips"]),
            None, target)


def run(build_dir, work=None, count=20000):
    """Rows of (benchmark, measured, ratio, target) for bench/run_all.py."""
    labels = ("tw-library spells --name, 1 of %d spells, PostgreSQL, %d ms link" % (count, DELAY_MS),
              "tw-library export --name, 1 of %d spells, PostgreSQL, %d ms link" % (count, DELAY_MS),
              "tw-library spells, all %d spells, PostgreSQL, %d ms link" % (count, DELAY_MS))
    targets = ("<= %d KB" % (TARGET_BYTES // 1024), "reported", "reported")
    if not shutil.which("psql"):
        return [(label, "not available: psql is not installed", None, target)
                for label, target in zip(labels, targets)]
    try:
        figures = measure(build_dir, count)
    except bench_shared.NotAvailable as e:
        return [(label, "not available: %s" % e, None, target)
                for label, target in zip(labels, targets)]
    except RuntimeError as e:
        return [(labels[0], "failed: %s" % str(e).strip().splitlines()[0], None, targets[0])]
    return [_row(label, figures[key], target)
            for label, key, target in zip(labels, ("one", "export", "whole"), targets)]


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build", help="build folder (default: build)")
    parser.add_argument("--count", type=int, default=20000)
    args = parser.parse_args(argv)
    rows = run(os.path.abspath(args.build), count=args.count)
    for label, measured, _, target in rows:
        print("%s: %s (target %s)" % (label, measured, target))
    figures = rows[0][1]
    ok = figures.endswith("round trips") and float(figures.split()[0]) * 1024 <= TARGET_BYTES
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
