#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Import benchmark: `tw-library import` of a 10,000-spell file (three schools
each) into an empty library, against the sqlcipher shell inserting the same rows
in one transaction into the same tables. Both are timed as whole processes on
keyed libraries; the target is a ratio of at most 1.2, as the median of the runs.

    python3 bench/bench_import.py [--build BUILD_DIR] [--count N] [--runs R]

run(build_dir, work) gives bench/run_all.py its table rows; measure(build_dir)
returns the figures as a dict.
"""
import argparse
import os
import secrets
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate_exchange  # noqa: E402

TARGET_RATIO = 1.2
UNITS = {"Segment(s)", "Round(s)", "Turn(s)", "Hours(s)", "Day(s)", "Special"}
SPELL_COLUMNS = ['"Name"', '"Lvl"', '"Frequency"', '"Book"', '"Page"', '"Components"',
                 '"Range"', '"Duration"', '"Area of Effect"', '"Casting Time"',
                 '"Casting Time Type"', '"Saving Throw"', '"Description"', '"Author"']


def _trim(text):
    return text.strip(" ")


def _quote(text):
    return "'" + text.replace("'", "''") + "'"


def spell_rows(path):
    """The Spells and SpellandSphere rows that importing the file writes."""
    with open(path, "rb") as f:
        lines = f.read().decode("cp1252").split("\r\n")
    count = int(lines[1])
    first = 3 if path.endswith(".sbok") else 2
    for line in lines[first:first + count]:
        f = line.split("||")
        unit = f[10] if f[10] in UNITS else ""
        values = [f[0], f[1], f[2], f[4], f[5], f[6], f[7], f[8], f[9], f[11], unit, f[12],
                  f[13].replace("^^", "\r\n"), f[14]]
        yield [_trim(v) for v in values], [_trim(s) for s in f[15].split("~~")]


def shell_script(path, password, out):
    """The same rows as one transaction of INSERT statements for the sqlcipher shell."""
    with open(out, "w", encoding="utf-8") as sql:
        sql.write("PRAGMA key = %s;\nBEGIN;\n" % _quote(password))
        columns = ", ".join(SPELL_COLUMNS)
        for values, schools in spell_rows(path):
            sql.write("INSERT INTO Spells (%s) VALUES (%s);\n"
                      % (columns, ", ".join(_quote(v) for v in values)))
            for school in schools:
                sql.write("INSERT INTO SpellandSphere (Name, Sphere) VALUES (%s, %s);\n"
                          % (_quote(values[0]), _quote(school)))
        sql.write("COMMIT;\n")


def _timed(args, env, stdin=None):
    start = time.perf_counter()
    result = subprocess.run(args, env=env, stdin=stdin, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        raise RuntimeError("%s failed: %s" % (args[0], result.stderr.decode(errors="replace")))
    return elapsed


def _count_rows(library, password, env):
    script = "PRAGMA key = %s;\nSELECT count(*) FROM Spells;\nSELECT count(*) FROM SpellandSphere;\n" \
        % _quote(password)
    out = subprocess.run(["sqlcipher", library], input=script.encode(), env=env,
                         stdout=subprocess.PIPE, check=True).stdout.decode().split()
    return [int(x) for x in out if x.isdigit()]


def measure(build_dir, count=10000, runs=3):
    tool = os.path.join(build_dir, "bin", "tw-library")
    shell = shutil.which("sqlcipher")
    if not shell:
        raise RuntimeError("the sqlcipher shell is not installed")
    # A password of the benchmark's own; it is never printed.
    password = secrets.token_hex(16)
    env = dict(os.environ, TW_LIBRARY_PASSWORD=password)
    env.pop("TW_LIBRARY", None)
    with tempfile.TemporaryDirectory(prefix="tw-bench-import-") as work:
        spells = os.path.join(work, "bench.spel")
        generate_exchange.write(count, spells)
        empty = os.path.join(work, "empty.mdb")
        subprocess.run([tool, "--library", empty, "create"], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        sql = os.path.join(work, "rows.sql")
        shell_script(spells, password, sql)

        import_times, shell_times = [], []
        for i in range(runs):
            ours = os.path.join(work, "import-%d.mdb" % i)
            theirs = os.path.join(work, "shell-%d.mdb" % i)
            shutil.copyfile(empty, ours)
            shutil.copyfile(empty, theirs)
            import_times.append(_timed([tool, "--library", ours, "import", spells], env))
            with open(sql, "rb") as stdin:
                shell_times.append(_timed([shell, theirs], env, stdin))
            if _count_rows(ours, password, env) != _count_rows(theirs, password, env):
                raise RuntimeError("the import and the shell wrote different row counts")

    tool_s = statistics.median(import_times)
    shell_s = statistics.median(shell_times)
    ratio = tool_s / shell_s
    return {
        "name": "import %d spells (3 schools each) into an empty library" % count,
        "spells": count,
        "tw_library_import_s": round(tool_s, 3),
        "sqlcipher_shell_s": round(shell_s, 3),
        "ratio": round(ratio, 2),
        "target_ratio": TARGET_RATIO,
        "ok": ratio <= TARGET_RATIO,
    }


def run(build_dir, work=None):
    """Rows of (benchmark, measured, ratio, target) for bench/run_all.py."""
    r = measure(build_dir)
    return [("tw-library import vs sqlcipher shell, %d spells" % r["spells"],
             "%.3f s vs %.3f s" % (r["tw_library_import_s"], r["sqlcipher_shell_s"]),
             r["ratio"], "<= %g" % TARGET_RATIO)]


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build", help="build folder (default: build)")
    parser.add_argument("--count", type=int, default=10000)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args(argv)
    r = measure(args.build, args.count, args.runs)
    print("%s: tw-library %.3f s, sqlcipher shell %.3f s, ratio %.2f (target <= %.1f) %s"
          % (r["name"], r["tw_library_import_s"], r["sqlcipher_shell_s"], r["ratio"],
             r["target_ratio"], "ok" if r["ok"] else "MISSED"))
    return 0 if r["ok"] else 1


if __name__ == "__main__":
    sys.exit(main())
