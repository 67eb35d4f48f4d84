#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Imports into a library on a private PostgreSQL server (tests/support/pg_server.sh) seen across
a network: every connection goes through tw_latency_proxy, which holds each chunk 5 ms each way
and counts the round trips.

- the round trips of `tw-library import` of 200 and of 20,000 new spells: target equal (an
  import's round trips do not grow with its spells);
- `tw-library import` of 2,000 new spells against `psql` running `\\copy` of the same rows into
  the same tables through the same link, both whole processes: target a ratio of at most 3;
- the same import into a library that already holds those spells, all overwritten, against the
  same `\\copy`: target at most 5.

    python3 bench/bench_network.py [--build BUILD_DIR] [--count N] [--counts A,B] [--runs R]

Each row prints the round trips of every process it measured. run(build_dir, work) gives
bench/run_all.py its rows; where there is no server, they say "not available" and why.
"""
import argparse
import csv
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import bench_import  # noqa: E402
import bench_shared  # noqa: E402
import generate_exchange  # noqa: E402

DELAY_MS = 5
NEW_RATIO = 3.0
OVERWRITE_RATIO = 5.0


class Link:
    """tw_latency_proxy in front of the server for the length of a with block; stats() reads its
    counts once the connections through it have closed."""

    def __init__(self, build_dir, server):
        self.program = os.path.join(build_dir, "bin", "tw_latency_proxy")
        self.server = server
        self.folder = tempfile.mkdtemp(prefix="tw-bench-link-")
        self.stats_path = os.path.join(self.folder, "stats")

    def __enter__(self):
        if not os.access(self.program, os.X_OK):
            raise bench_shared.NotAvailable("no %s (build the tests)" % self.program)
        self.process = subprocess.Popen([self.program, "--target", self.server.port,
                                         "--target-host", self.server.host,
                                         "--delay-ms", str(DELAY_MS), "--stats", self.stats_path],
                                        stdout=subprocess.PIPE)
        self.port = self.process.stdout.readline().decode().strip()
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(10)
        shutil.rmtree(self.folder, ignore_errors=True)

    def uri(self, database):
        return "postgresql://%s@127.0.0.1:%s/%s" % (self.server.user, self.port, database)

    def stats(self, connections):
        """The counts once the given number of connections went through and closed."""
        deadline = time.monotonic() + 10
        while True:
            values = {}
            if os.path.exists(self.stats_path):
                with open(self.stats_path, encoding="ascii") as f:
                    for line in f:
                        key, _, value = line.partition(" ")
                        values[key] = int(value)
            if values.get("connections", 0) >= connections or time.monotonic() > deadline:
                return values
            time.sleep(0.02)


def _copy_files(spells, work):
    """The rows importing the file writes, as two CSV files for psql's \\copy."""
    spell_csv = os.path.join(work, "spells.csv")
    school_csv = os.path.join(work, "schools.csv")
    with open(spell_csv, "w", encoding="utf-8", newline="") as s, \
            open(school_csv, "w", encoding="utf-8", newline="") as k:
        spells_out, schools_out = csv.writer(s), csv.writer(k)
        for values, schools in bench_import.spell_rows(spells):
            spells_out.writerow(values)
            for school in schools:
                schools_out.writerow([values[0], school])
    return spell_csv, school_csv


def _through_link(build_dir, server, args_for, env, cwd):
    """Runs one whole process through a fresh link: (seconds, round trips)."""
    with Link(build_dir, server) as link:
        start = time.perf_counter()
        result = subprocess.run(args_for(link), env=env, cwd=cwd, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        elapsed = time.perf_counter() - start
        if result.returncode != 0:
            raise RuntimeError("%s failed: %s" % (os.path.basename(args_for(link)[0]),
                                                  bench_shared._first_line(result.stderr)))
        stats = link.stats(1)
    return elapsed, stats.get("round_trips", 0)


def measure(build_dir, work, count=2000, counts=(200, 20000), runs=3):
    tool = os.path.join(build_dir, "bin", "tw-library")
    rows = []
    with bench_shared.Server() as server:
        env = server.env

        def import_args(file, database):
            return lambda link: [tool, "--library", link.uri(database), "import", file]

        # Round trips against the number of spells.
        trips = []
        for n in counts:
            spells = os.path.join(work, "net-%d.spel" % n)
            generate_exchange.write(n, spells)
            database = "trips_%d" % n
            bench_shared._tool_library(server, tool, database, work)
            seconds, round_trips = _through_link(build_dir, server, import_args(spells, database),
                                                 env, work)
            stored = server.row_counts(database)
            if stored != [n, 3 * n]:
                raise RuntimeError("tw-library stored %s rows of %d spells" % (stored, n))
            trips.append((n, round_trips, seconds))
        rows.append(("round trips of tw-library import, %s spells, 5 ms each way"
                     % " vs ".join("{:,}".format(n) for n, _, _ in trips),
                     " vs ".join("%d (%.1f s)" % (t, s) for _, t, s in trips),
                     trips[-1][1] / max(1, trips[0][1]), "equal (1.00)"))

        # New spells and overwritten ones against psql's \copy.
        spells = os.path.join(work, "net-copy-%d.spel" % count)
        generate_exchange.write(count, spells)
        spell_csv, school_csv = _copy_files(spells, work)
        schema = os.path.join(work, "schema.sql")
        with open(schema, "w", encoding="utf-8") as f:
            f.write(bench_shared.SCHEMA)
        columns = ", ".join(bench_import.SPELL_COLUMNS)
        copy_times, copy_trips, new_times, new_trips, over_times, over_trips = [], [], [], [], [], []
        for i in range(runs):
            theirs = "copy_%d" % i
            server.create_database(theirs)
            server.psql(theirs, "-f", schema)
            seconds, round_trips = _through_link(build_dir, server, lambda link: [
                "psql", "-X", "-q", "-w", "-v", "ON_ERROR_STOP=1", "-h", "127.0.0.1",
                "-p", link.port, "-U", server.user, "-d", theirs,
                "-c", "\\copy \"Spells\" (%s) FROM '%s' WITH (FORMAT csv)" % (columns, spell_csv),
                "-c", "\\copy \"SpellandSphere\" (\"Name\", \"Sphere\") FROM '%s' WITH (FORMAT csv)"
                % school_csv], env, work)
            copy_times.append(seconds)
            copy_trips.append(round_trips)
            their_rows = server.row_counts(theirs)
            if their_rows != [count, 3 * count]:
                raise RuntimeError("psql stored %s rows of %d spells" % (their_rows, count))

            ours = "new_%d" % i
            bench_shared._tool_library(server, tool, ours, work)
            seconds, round_trips = _through_link(build_dir, server, import_args(spells, ours),
                                                 env, work)
            new_times.append(seconds)
            new_trips.append(round_trips)
            if server.row_counts(ours) != their_rows:
                raise RuntimeError("tw-library stored %s rows, psql %s"
                                   % (server.row_counts(ours), their_rows))
            # The same file again: every spell is overwritten.
            seconds, round_trips = _through_link(build_dir, server, import_args(spells, ours),
                                                 env, work)
            over_times.append(seconds)
            over_trips.append(round_trips)
            if server.row_counts(ours) != their_rows:
                raise RuntimeError("the overwriting import left %s rows" % server.row_counts(ours))
        copy_s = statistics.median(copy_times)
        new_s = statistics.median(new_times)
        over_s = statistics.median(over_times)
        rows.append(("tw-library import vs psql \\copy, {:,} new spells, 5 ms each way".format(count),
                     "%.3f s vs %.3f s; %d vs %d round trips"
                     % (new_s, copy_s, max(new_trips), max(copy_trips)),
                     new_s / copy_s, "<= %g" % NEW_RATIO))
        rows.append(("tw-library import overwriting {:,} spells vs psql \\copy, 5 ms each way"
                     .format(count),
                     "%.3f s vs %.3f s; %d vs %d round trips"
                     % (over_s, copy_s, max(over_trips), max(copy_trips)),
                     over_s / copy_s, "<= %g" % OVERWRITE_RATIO))
    return rows


def run(build_dir, work=None, count=2000, counts=(200, 20000), runs=3):
    """Rows of (benchmark, measured, ratio, target) for bench/run_all.py."""
    return bench_shared.rows_across_a_network(
        "imports across a network", "tw-bench-network-",
        lambda folder: measure(build_dir, folder, count, counts, runs))


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build", help="build folder (default: build)")
    parser.add_argument("--count", type=int, default=2000)
    parser.add_argument("--counts", default="200,20000",
                        help="spells of the round-trip row (default: 200,20000)")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args(argv)
    rows = run(os.path.abspath(args.build), count=args.count,
               counts=tuple(int(n) for n in args.counts.split(",")), runs=args.runs)
    ok = True
    for label, measured, ratio, target in rows:
        print("%s: %s%s (target %s)" % (label, measured,
                                         "" if ratio is None else ", ratio %.2f" % ratio, target))
        ok = ok and ratio is not None
    trips, new, over = (rows + [None] * 3)[:3]
    if ok:
        ok = trips[2] <= 1.0 and new[2] <= NEW_RATIO and over[2] <= OVERWRITE_RATIO
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
