#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Shared-library benchmarks on a private PostgreSQL server (tests/support/pg_server.sh):

- `tw-library --library URI import` of a 10,000-spell file (three schools each) into an empty
  server library, against `psql -f` running the same rows as plain INSERTs in one transaction
  into the same tables; both whole processes over TCP; target a ratio of at most 2.
- four `tw-library import` processes of 2,500 distinct spells each, started at once into one
  library, against one import of the same 10,000 spells; the figure is reported.

    python3 bench/bench_shared.py [--build BUILD_DIR] [--count N] [--runs R]

run(build_dir, work) gives bench/run_all.py its table rows. Where tw-library cannot keep a
library on the server, the rows say "not available" and why.
"""
import argparse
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
import generate_exchange  # noqa: E402

TARGET_RATIO = 2.0
IMPORTERS = 4
PG_SERVER = os.path.join(HERE, "..", "tests", "support", "pg_server.sh")
SCHEMA = """
CREATE TABLE "Sphere Names" ("rowid" bigint generated always as identity primary key, "Sphere_Name" text);
CREATE TABLE "Spells" ("rowid" bigint generated always as identity primary key,
  "Name" text, "Lvl" text, "Frequency" text, "Book" text, "Page" text, "Components" text,
  "Range" text, "Duration" text, "Area of Effect" text, "Casting Time" text,
  "Casting Time Type" text, "Saving Throw" text, "Description" text, "Author" text);
CREATE TABLE "SpellandSphere" ("rowid" bigint generated always as identity primary key,
  "Name" text, "Sphere" text);
CREATE TABLE "SpellCasters" ("rowid" bigint generated always as identity primary key,
  "Spellbook" text, "Lvl" text, "Race" text, "Class" text, "First" text, "Second" text,
  "Third" text, "Fourth" text, "Fifth" text, "Sixth" text, "Seventh" text, "Eighth" text,
  "Ninth" text);
CREATE TABLE "Spellbook" ("rowid" bigint generated always as identity primary key,
  "Caster" text, "SpellName" text);
"""


class NotAvailable(Exception):
    """The rows cannot be measured on this machine or with this build; the text says why."""


def rows_across_a_network(label, prefix, measure):
    """The rows measure(folder) gives in a temporary folder, or one row saying why there are
    none: no psql, no server, or the first line of a failure."""
    if not shutil.which("psql"):
        return [(label, "not available: psql is not installed", None, "")]
    try:
        with tempfile.TemporaryDirectory(prefix=prefix) as folder:
            return measure(folder)
    except NotAvailable as e:
        return [(label, "not available: %s" % e, None, "")]
    except RuntimeError as e:
        return [(label, "failed: %s" % str(e).strip().splitlines()[0], None, "")]


def _first_line(data):
    lines = data.decode(errors="replace").strip().splitlines()
    return lines[0] if lines else "no message"


class Server:
    """A private server for the length of a with block; connections go over TCP with the
    password in PGPASSWORD, never on a command line."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="tw-bench-pg-")
        self.dir = os.path.join(self.folder, "pg")

    def __enter__(self):
        result = subprocess.run(["sh", PG_SERVER, "start", self.dir],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if result.returncode != 0:
            self._remove()
            raise NotAvailable("no private PostgreSQL server: " + _first_line(result.stderr))
        values = {}
        with open(os.path.join(self.dir, "env"), encoding="utf-8") as env:
            for line in env:
                key, _, value = line.rstrip("\n").partition("=")
                values[key] = value
        self.host = values["TW_TEST_PG_HOST"]
        self.port = values["TW_TEST_PG_PORT"]
        self.user = values["TW_TEST_PG_USER"]
        self.env = {k: v for k, v in os.environ.items()
                    if not k.startswith("PG") and k not in ("TW_LIBRARY", "TW_LIBRARY_PASSWORD")}
        self.env.update(PGPASSWORD=values["TW_TEST_PG_PASSWORD"], PGCLIENTENCODING="UTF8",
                        PGPASSFILE=os.path.join(self.folder, "no-pgpass"), LC_ALL="C")
        return self

    def __exit__(self, *exc):
        subprocess.run(["sh", PG_SERVER, "stop", self.dir], stdout=subprocess.DEVNULL)
        self._remove()

    def _remove(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def uri(self, database):
        return "postgresql://%s@%s:%s/%s" % (self.user, self.host, self.port, database)

    def psql(self, database, *args, stdin=None):
        """psql's standard output; a failure raises with psql's message."""
        result = subprocess.run(["psql", "-X", "-q", "-w", "-v", "ON_ERROR_STOP=1", "-tA",
                                 "-h", self.host, "-p", self.port, "-U", self.user,
                                 "-d", database] + list(args),
                                env=self.env, stdin=stdin, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        if result.returncode != 0:
            raise RuntimeError("psql failed: " + result.stderr.decode(errors="replace"))
        return result.stdout.decode()

    def create_database(self, name):
        self.psql("postgres", "-c", 'CREATE DATABASE "%s"' % name)

    def row_counts(self, database):
        out = self.psql(database, "-c", 'SELECT count(*) FROM "Spells"',
                        "-c", 'SELECT count(*) FROM "SpellandSphere"')
        return [int(x) for x in out.split()]


def _timed(args, env, cwd=None):
    start = time.perf_counter()
    result = subprocess.run(args, env=env, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        raise RuntimeError("%s %s failed: %s" % (os.path.basename(args[0]), args[-2],
                                                 _first_line(result.stderr)))
    return elapsed


def _tool_library(server, tool, database, cwd):
    """An empty library made by `tw-library create` in a new database, or NotAvailable when
    tw-library cannot keep one there."""
    server.create_database(database)
    result = subprocess.run([tool, "--library", server.uri(database), "create"], env=server.env,
                            cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if result.returncode != 0:
        raise NotAvailable("tw-library refused the server library: " + _first_line(result.stderr))
    # A build that takes the address for a file path makes a file and succeeds: ask the server.
    made = server.psql(database, "-c", "SELECT to_regclass('\"Spells\"') IS NOT NULL").strip()
    if made != "t":
        raise NotAvailable("tw-library made no library on the server (it took the address for a file)")
    return server.uri(database)


def _insert_script(spells, out):
    """The rows importing the file writes, as plain INSERTs in one transaction."""
    with open(out, "w", encoding="utf-8") as sql:
        sql.write("BEGIN;\n")
        columns = ", ".join(bench_import.SPELL_COLUMNS)
        for values, schools in bench_import.spell_rows(spells):
            sql.write('INSERT INTO "Spells" (%s) VALUES (%s);\n'
                      % (columns, ", ".join(bench_import._quote(v) for v in values)))
            for school in schools:
                sql.write('INSERT INTO "SpellandSphere" ("Name", "Sphere") VALUES (%s, %s);\n'
                          % (bench_import._quote(values[0]), bench_import._quote(school)))
        sql.write("COMMIT;\n")


def _joined_file(parts, out):
    """One file holding the spells of all parts, in order."""
    lines = []
    for part in parts:
        with open(part, "rb") as f:
            body = f.read().split(b"\r\n")
        lines.extend(line for line in body[2:] if line)
    with open(out, "wb") as f:
        f.write(b"For Tomewright Use Only\r\n%d\r\n" % len(lines))
        f.write(b"".join(line + b"\r\n" for line in lines))


def measure_import(server, tool, work, count, runs):
    """Medians of tw-library import and of psql's INSERTs into fresh databases. psql goes first,
    so that its figure is there even when tw-library cannot use the server (NotAvailable then
    carries it as psql_s)."""
    spells = os.path.join(work, "bench.spel")
    generate_exchange.write(count, spells)
    sql = os.path.join(work, "rows.sql")
    _insert_script(spells, sql)
    schema = os.path.join(work, "schema.sql")
    with open(schema, "w", encoding="utf-8") as f:
        f.write(SCHEMA)

    tool_times, psql_times = [], []
    for i in range(runs):
        theirs = "psql_%d" % i
        server.create_database(theirs)
        server.psql(theirs, "-f", schema)
        psql_times.append(_timed(["psql", "-X", "-q", "-w", "-v", "ON_ERROR_STOP=1",
                                  "-h", server.host, "-p", server.port, "-U", server.user,
                                  "-d", theirs, "-f", sql], server.env))
        their_rows = server.row_counts(theirs)
        if their_rows != [count, 3 * count]:
            raise RuntimeError("psql stored %s rows of %d spells" % (their_rows, count))
        try:
            uri = _tool_library(server, tool, "import_%d" % i, work)
        except NotAvailable as e:
            e.psql_s = statistics.median(psql_times)
            raise
        tool_times.append(_timed([tool, "--library", uri, "import", spells], server.env, work))
        ours_rows = server.row_counts("import_%d" % i)
        if ours_rows != their_rows:
            raise RuntimeError("tw-library stored %s rows, psql %s" % (ours_rows, their_rows))
    return statistics.median(tool_times), statistics.median(psql_times)


def measure_concurrent(server, tool, work, count):
    """Four importers of count/4 distinct spells at once, and one importer of all of them."""
    share = count // IMPORTERS
    parts = []
    for i in range(IMPORTERS):
        part = os.path.join(work, "part-%d.spel" % i)
        generate_exchange.write(share, part, seed=10 + i, first=i * share)
        parts.append(part)
    whole = os.path.join(work, "whole.spel")
    _joined_file(parts, whole)

    uri = _tool_library(server, tool, "one_importer", work)
    single_s = _timed([tool, "--library", uri, "import", whole], server.env, work)

    database = "four_importers"
    uri = _tool_library(server, tool, database, work)
    start = time.perf_counter()
    importers = [subprocess.Popen([tool, "--library", uri, "import", part], env=server.env, cwd=work,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                 for part in parts]
    failures = [_first_line(p.communicate()[1]) for p in importers]
    concurrent_s = time.perf_counter() - start
    failures = [f for p, f in zip(importers, failures) if p.returncode != 0]
    if failures:
        raise RuntimeError("a concurrent import failed: " + failures[0])
    expected = server.row_counts("one_importer")
    stored = server.row_counts(database)
    if stored != expected or expected[0] != share * IMPORTERS:
        raise RuntimeError("four importers stored %s rows, one importer %s" % (stored, expected))
    return concurrent_s, single_s


def _not_available(reason, count, psql_s=None):
    if psql_s is not None:
        reason += "; psql alone %.3f s" % psql_s
    return [("tw-library import vs psql INSERTs, %d spells, PostgreSQL" % count,
             "not available: " + reason, None, "<= %g" % TARGET_RATIO),
            ("%d concurrent importers of %d spells vs one of %d, PostgreSQL"
             % (IMPORTERS, count // IMPORTERS, count), "not available", None, "reported")]


def run(build_dir, work=None, count=10000, runs=3):
    """Rows of (benchmark, measured, ratio, target) for bench/run_all.py."""
    tool = os.path.join(build_dir, "bin", "tw-library")
    if not shutil.which("psql"):
        return _not_available("psql is not installed (Debian package postgresql-client)", count)
    rows = []
    label = "tw-library import vs psql INSERTs, %d spells, PostgreSQL" % count
    try:
        with Server() as server, tempfile.TemporaryDirectory(prefix="tw-bench-shared-") as folder:
            tool_s, psql_s = measure_import(server, tool, folder, count, runs)
            rows.append((label, "%.3f s vs %.3f s" % (tool_s, psql_s), tool_s / psql_s,
                         "<= %g" % TARGET_RATIO))
            concurrent_s, single_s = measure_concurrent(server, tool, folder, count)
            rows.append(("%d concurrent importers of %d spells vs one of %d, PostgreSQL"
                         % (IMPORTERS, count // IMPORTERS, count),
                         "%.3f s vs %.3f s" % (concurrent_s, single_s), concurrent_s / single_s,
                         "reported"))
    except NotAvailable as e:
        return _not_available(str(e), count, getattr(e, "psql_s", None))
    except RuntimeError as e:
        rows.append((label, "failed: %s" % str(e).strip().splitlines()[0], None,
                     "<= %g" % TARGET_RATIO) if not rows else
                    ("%d concurrent importers, PostgreSQL" % IMPORTERS,
                     "failed: %s" % str(e).strip().splitlines()[0], None, "reported"))
    return rows


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build", help="build folder (default: build)")
    parser.add_argument("--count", type=int, default=10000)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args(argv)
    rows = run(os.path.abspath(args.build), count=args.count, runs=args.runs)
    for label, measured, ratio, target in rows:
        print("%s: %s%s (target %s)" % (label, measured,
                                         "" if ratio is None else ", ratio %.2f" % ratio, target))
    first = rows[0]
    return 0 if first[2] is not None and first[2] <= TARGET_RATIO else 1


if __name__ == "__main__":
    sys.exit(main())
