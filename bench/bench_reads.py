#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads and re-imports of a 20,000-spell library on a private PostgreSQL server
(tests/support/pg_server.sh) seen across a network: every connection goes through
tw_latency_proxy, which holds each chunk a fixed time each way and counts round trips and bytes.
Each row sets tw-library beside psql in one run.

- a one-spell `tw-library spells --name` lookup against `psql -c` of the one equivalent query
  (the spell and its schools), at 5 and at 25 ms each way: target at most 1.5;
- a `tw-library spells --text` query matching one spell against `psql -c` of a query for the
  same spell, at 5 ms each way: target at most 1.5, and at most 16 KB moved;
- `tw-library spells --school` matching about 2,400 of the 20,000 spells: the bytes the server
  sends against the bytes of the rows it matches (its spell rows and their school rows): target
  at most 2;
- `tw-library import` of the library's own 20,000 spells again (nothing changes) against the
  import overwriting all of them with other values: target at most 0.5;
- `tw-library import` of 20,000 new spells against `psql` running `\\copy` of the same rows, and
  the import overwriting all of them against the same `\\copy`: targets at most 2 and 2.5.

    python3 bench/bench_reads.py [--build BUILD_DIR] [--count N] [--delays 5,25] [--runs R]

run(build_dir, work) gives bench/run_all.py its rows; where there is no server, they say
"not available" and why.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import bench_import  # noqa: E402
import bench_network  # noqa: E402
import bench_shared  # noqa: E402
import generate_exchange  # noqa: E402

LOOKUP_RATIO = 1.5
TEXT_RATIO = 1.5
BYTES_RATIO = 2.0
UNCHANGED_RATIO = 0.5
NEW_RATIO = 2.0
OVERWRITE_RATIO = 2.5
RARE_SCHOOL = "Chronomancy"


def _with_rare_school(source, out):
    """The spells of source, every 25th in three gets RARE_SCHOOL as well: 12 % of them."""
    with open(source, "rb") as f:
        lines = f.read().split(b"\r\n")
    body = [line for line in lines[2:] if line]
    for i, line in enumerate(body):
        if i % 25 < 3:
            body[i] = line + b"~~" + RARE_SCHOOL.encode("cp1252")
    with open(out, "wb") as f:
        f.write(lines[0] + b"\r\n" + lines[1] + b"\r\n")
        f.write(b"".join(line + b"\r\n" for line in body))


def _with_other_values(source, out):
    """The spells of source, each with another description: the same names, every row changed."""
    with open(source, "rb") as f:
        lines = f.read().split(b"\r\n")
    body = []
    for line in lines[2:]:
        if line:
            fields = line.split(b"||")
            fields[13] += b" again"
            body.append(b"||".join(fields))
    with open(out, "wb") as f:
        f.write(lines[0] + b"\r\n" + lines[1] + b"\r\n")
        f.write(b"".join(line + b"\r\n" for line in body))


def _matched_bytes(spells):
    """The bytes of the stored rows a --school filter of RARE_SCHOOL matches: each spell row's
    values and each of its school rows' two values."""
    total, count = 0, 0
    for values, schools in bench_import.spell_rows(spells):
        if RARE_SCHOOL not in schools:
            continue
        count += 1
        total += sum(len(v.encode("utf-8")) for v in values)
        total += sum(len(values[0].encode("utf-8")) + len(s.encode("utf-8")) for s in schools)
    return total, count


class _Delayed(bench_network.Link):
    def __init__(self, build_dir, server, delay_ms):
        super().__init__(build_dir, server)
        self.delay_ms = delay_ms

    def __enter__(self):
        if not os.access(self.program, os.X_OK):
            raise bench_shared.NotAvailable("no %s (build the tests)" % self.program)
        self.process = subprocess.Popen([self.program, "--target", self.server.port,
                                         "--target-host", self.server.host,
                                         "--delay-ms", str(self.delay_ms),
                                         "--stats", self.stats_path], stdout=subprocess.PIPE)
        self.port = self.process.stdout.readline().decode().strip()
        return self


def _run(build_dir, server, delay_ms, args_for, cwd):
    """One whole process through a fresh link: (seconds, stats, stdout)."""
    with _Delayed(build_dir, server, delay_ms) as link:
        start = time.perf_counter()
        result = subprocess.run(args_for(link), env=server.env, cwd=cwd, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        elapsed = time.perf_counter() - start
        if result.returncode != 0:
            raise RuntimeError("%s failed: %s" % (os.path.basename(args_for(link)[0]),
                                                  bench_shared._first_line(result.stderr)))
        stats = link.stats(1)
    return elapsed, stats, result.stdout


def _psql(server, link, database, *args):
    return ["psql", "-X", "-q", "-w", "-v", "ON_ERROR_STOP=1", "-h", "127.0.0.1", "-p", link.port,
            "-U", server.user, "-d", database] + list(args)


def measure(build_dir, work, count=20000, delays=(5, 25), runs=3):
    tool = os.path.join(build_dir, "bin", "tw-library")
    rows = []
    with bench_shared.Server() as server:
        plain = os.path.join(work, "reads-plain.spel")
        generate_exchange.write(count, plain)
        spells = os.path.join(work, "reads.spel")
        _with_rare_school(plain, spells)
        changed = os.path.join(work, "reads-changed.spel")
        _with_other_values(spells, changed)
        database = "reads"
        bench_shared._tool_library(server, tool, database, work)

        def tool_args(*args):
            return lambda link: [tool, "--library", link.uri(database)] + list(args)

        # The library, as a plain import of new spells; timed against \copy further on.
        _run(build_dir, server, delays[0], tool_args("import", spells), work)
        if server.row_counts(database)[0] != count:
            raise RuntimeError("tw-library stored %s rows" % server.row_counts(database))

        # One spell by --name, and psql's one query for it.
        name = None
        for values, _ in bench_import.spell_rows(spells):
            name = values[0]
            break
        query = ("SELECT s.*, (SELECT string_agg(k.\"Sphere\", ', ' ORDER BY k.rowid) FROM "
                 "\"SpellandSphere\" k WHERE lower(k.\"Name\") = lower(s.\"Name\")) FROM \"Spells\" s "
                 "WHERE lower(s.\"Name\") LIKE lower('%%%s%%')" % name.replace("'", "''"))
        for delay in delays:
            ours, theirs, trips = [], [], []
            for _ in range(runs):
                seconds, stats, out = _run(build_dir, server, delay,
                                           tool_args("spells", "--name", name), work)
                if out.count(b"\n") != 2:
                    raise RuntimeError("--name %s listed %d lines" % (name, out.count(b"\n")))
                ours.append(seconds)
                trips.append(stats.get("round_trips", 0))
                seconds, stats, _ = _run(build_dir, server, delay,
                                         lambda link: _psql(server, link, database, "-c", query),
                                         work)
                theirs.append(seconds)
                trips.append(stats.get("round_trips", 0))
            ours_s, theirs_s = statistics.median(ours), statistics.median(theirs)
            rows.append(("tw-library spells --name (one spell) vs psql -c, %d ms each way" % delay,
                         "%.3f s vs %.3f s; %d vs %d round trips"
                         % (ours_s, theirs_s, trips[0], trips[1]),
                         ours_s / theirs_s, "<= %g" % LOOKUP_RATIO))

        # A text query matching one spell (its name's number, which no other field of
        # theirs holds), against psql's query for the same spell: time and bytes moved.
        number = str(count - 1)
        query = ("SELECT s.*, (SELECT string_agg(k.\"Sphere\", ', ' ORDER BY k.rowid) FROM "
                 "\"SpellandSphere\" k WHERE lower(k.\"Name\") = lower(s.\"Name\")) FROM \"Spells\" s "
                 "WHERE s.\"Name\" ~ '\\m%s\\M'" % number)
        ours, theirs, moved = [], [], []
        for _ in range(runs):
            seconds, stats, out = _run(build_dir, server, delays[0],
                                       tool_args("spells", "--text", number), work)
            if out.count(b"\n") != 2:
                raise RuntimeError("--text %s listed %d lines" % (number, out.count(b"\n")))
            ours.append(seconds)
            moved.append(stats.get("bytes_to_client", 0))
            seconds, _, _ = _run(build_dir, server, delays[0],
                                 lambda link: _psql(server, link, database, "-c", query), work)
            theirs.append(seconds)
        ours_s, theirs_s = statistics.median(ours), statistics.median(theirs)
        rows.append(("tw-library spells --text (one of {:,} spells) vs psql -c, {} ms each way"
                     .format(count, delays[0]),
                     "%.3f s vs %.3f s; %s bytes moved (target <= 16 KB)"
                     % (ours_s, theirs_s, "{:,}".format(max(moved))),
                     ours_s / theirs_s, "<= %g" % TEXT_RATIO))

        # --school of the rare school: bytes moved against the bytes of the rows it matches.
        matched, matching = _matched_bytes(spells)
        for fmt in ("table", "json"):
            args = ["spells", "--school", RARE_SCHOOL] + ([] if fmt == "table" else
                                                          ["--format", "json"])
            seconds, stats, out = _run(build_dir, server, delays[0], tool_args(*args), work)
            moved = stats.get("bytes_to_client", 0)
            rows.append(("tw-library spells --school (%s of %s spells, %s) bytes moved vs their "
                         "rows, %d ms" % ("{:,}".format(matching), "{:,}".format(count), fmt,
                                          delays[0]),
                         "%s vs %s bytes; %d round trips; %.3f s"
                         % ("{:,}".format(moved), "{:,}".format(matched),
                            stats.get("round_trips", 0), seconds),
                         moved / matched, "<= %g" % BYTES_RATIO))

        # Re-import of the identical file against overwriting every spell with other values.
        same, over = [], []
        for _ in range(runs):
            seconds, _, _ = _run(build_dir, server, delays[0], tool_args("import", spells), work)
            same.append(seconds)
            seconds, _, _ = _run(build_dir, server, delays[0], tool_args("import", changed), work)
            over.append(seconds)
            _run(build_dir, server, delays[0], tool_args("import", spells), work)  # back again
        same_s, over_s = statistics.median(same), statistics.median(over)
        rows.append(("tw-library import of {:,} unchanged spells vs overwriting them, {} ms"
                     .format(count, delays[0]), "%.3f s vs %.3f s" % (same_s, over_s),
                     same_s / over_s, "<= %g" % UNCHANGED_RATIO))

        # New spells and overwritten ones against psql's \copy.
        spell_csv, school_csv = bench_network._copy_files(spells, work)
        schema = os.path.join(work, "schema.sql")
        with open(schema, "w", encoding="utf-8") as f:
            f.write(bench_shared.SCHEMA)
        columns = ", ".join(bench_import.SPELL_COLUMNS)
        copy_times, new_times, over_times = [], [], []
        for i in range(runs):
            theirs = "reads_copy_%d" % i
            server.create_database(theirs)
            server.psql(theirs, "-f", schema)
            seconds, _, _ = _run(build_dir, server, delays[0], lambda link: _psql(
                server, link, theirs,
                "-c", "\\copy \"Spells\" (%s) FROM '%s' WITH (FORMAT csv)" % (columns, spell_csv),
                "-c", "\\copy \"SpellandSphere\" (\"Name\", \"Sphere\") FROM '%s' WITH "
                "(FORMAT csv)" % school_csv), work)
            copy_times.append(seconds)
            ours = "reads_new_%d" % i
            bench_shared._tool_library(server, tool, ours, work)
            seconds, _, _ = _run(build_dir, server, delays[0], lambda link: [
                tool, "--library", link.uri(ours), "import", spells], work)
            new_times.append(seconds)
            if server.row_counts(ours) != server.row_counts(theirs):
                raise RuntimeError("tw-library stored %s rows, psql %s"
                                   % (server.row_counts(ours), server.row_counts(theirs)))
            seconds, _, _ = _run(build_dir, server, delays[0], lambda link: [
                tool, "--library", link.uri(ours), "import", changed], work)
            over_times.append(seconds)
        copy_s = statistics.median(copy_times)
        new_s, over_s = statistics.median(new_times), statistics.median(over_times)
        rows.append(("tw-library import vs psql \\copy, {:,} new spells, {} ms"
                     .format(count, delays[0]), "%.3f s vs %.3f s" % (new_s, copy_s),
                     new_s / copy_s, "<= %g" % NEW_RATIO))
        rows.append(("tw-library import overwriting {:,} spells vs psql \\copy, {} ms"
                     .format(count, delays[0]), "%.3f s vs %.3f s" % (over_s, copy_s),
                     over_s / copy_s, "<= %g" % OVERWRITE_RATIO))
    return rows


def run(build_dir, work=None, count=20000, delays=(5, 25), runs=3):
    """Rows of (benchmark, measured, ratio, target) for bench/run_all.py."""
    return bench_shared.rows_across_a_network(
        "reads across a network", "tw-bench-reads-",
        lambda folder: measure(build_dir, folder, count, delays, runs))


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build", help="build folder (default: build)")
    parser.add_argument("--count", type=int, default=20000)
    parser.add_argument("--delays", default="5,25", help="ms each way (default: 5,25)")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args(argv)
    rows = run(os.path.abspath(args.build), count=args.count,
               delays=tuple(int(d) for d in args.delays.split(",")), runs=args.runs)
    ok = True
    for label, measured, ratio, target in rows:
        print("%s: %s%s (target %s)" % (label, measured,
                                         "" if ratio is None else ", ratio %.2f" % ratio, target))
        if ratio is None:
            ok = False
        elif target.startswith("<= "):
            ok = ok and ratio <= float(target[3:])
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
