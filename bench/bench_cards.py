#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Spell cards of long text without a blank: `tw-library cards -o` of one spell
whose description is 20,000 and 100,000 characters with no place to break a
line but anywhere, whole processes, target at most 2 s each. The work grows
with the text, not with the text times the cards it fills.

The paper a real spellbook takes: the cards of a wizard's book of 204 spells
of real description lengths (bench/generate_spellbook.py), at most 1.5 cards
a spell at the standard size and 1.1 at the large size.

    python3 bench/bench_cards.py [--build BUILD_DIR] [--runs R] [--sizes N ...]

run(build_dir, work) gives bench/run_all.py its table rows; measure(build_dir)
returns the figures as a dict.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

import generate_spellbook

TARGET_S = 2.0
CARDS_A_SPELL = {"standard": 1.5, "large": 1.1}
SIZES = [20000, 100000]


def write_unbroken(size, path):
    """One spell whose description is size characters without a blank."""
    letters = "abcdefghijklmnopqrstuvwxyz0123456789"
    description = "".join(letters[i % len(letters)] for i in range(size))
    fields = ["Unbroken Ward", "3", "", "", "1", "", "V,S", "10 yards", "1 turn",
              "One creature", "Round(s)", "1", "Neg.", description, "Bench Author",
              "Abjuration"]
    with open(path, "wb") as out:
        out.write(b"For Tomewright Use Only\r\n1\r\n")
        out.write("||".join(fields).encode("cp1252") + b"\r\n")


def _timed(args, env):
    start = time.perf_counter()
    result = subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        raise RuntimeError("cards failed: %s" % result.stderr.decode(errors="replace"))
    return elapsed, result.stdout.decode(errors="replace").strip()


def measure(build_dir, sizes=SIZES, runs=3):
    tool = os.path.join(build_dir, "bin", "tw-library")
    env = dict(os.environ, PAPERSIZE="a4")
    env.pop("DISPLAY", None)
    figures = {}
    with tempfile.TemporaryDirectory(prefix="tw-bench-cards-") as work:
        for size in sizes:
            spells = os.path.join(work, "unbroken-%d.spel" % size)
            write_unbroken(size, spells)
            pdf = os.path.join(work, "unbroken-%d.pdf" % size)
            times = []
            wrote = ""
            for _ in range(runs):
                elapsed, wrote = _timed([tool, "cards", spells, "-o", pdf], env)
                times.append(elapsed)
            figures[size] = {"s": round(statistics.median(times), 3), "wrote": wrote}
    return {"sizes": figures, "ok": all(f["s"] <= TARGET_S for f in figures.values())}


def cards_a_spell(build_dir):
    """Cards a spell of the real-length spellbook, by card size."""
    tool = os.path.join(build_dir, "bin", "tw-library")
    env = dict(os.environ, PAPERSIZE="a4")
    env.pop("DISPLAY", None)
    figures = {}
    with tempfile.TemporaryDirectory(prefix="tw-bench-cards-") as work:
        book = os.path.join(work, "wizard.spel")
        generate_spellbook.write(book)
        for size in CARDS_A_SPELL:
            _, wrote = _timed([tool, "cards", book, "-o", os.path.join(work, size + ".pdf"),
                               "--card-size", size], env)
            cards, spells = (int(n) for n in re.match(r"Wrote (\d+) cards of (\d+) spells",
                                                       wrote).groups())
            figures[size] = cards / spells
    return figures


def run(build_dir, work=None):
    """Rows of (benchmark, measured, ratio, target) for bench/run_all.py."""
    r = measure(build_dir)
    rows = [("tw-library cards, one %d-character unbroken description" % size,
             "%.3f s" % figures["s"], None, "<= %g s" % TARGET_S)
            for size, figures in r["sizes"].items()]
    for size, per_spell in cards_a_spell(build_dir).items():
        rows.append(("tw-library cards, a real-length spellbook, %s cards" % size,
                     "%.3f cards a spell" % per_spell, None,
                     "<= %g" % CARDS_A_SPELL[size]))
    return rows


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build", help="build folder (default: build)")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--sizes", type=int, nargs="+", default=SIZES)
    args = parser.parse_args(argv)
    r = measure(args.build, args.sizes, args.runs)
    for size, figures in r["sizes"].items():
        print("cards of a %d-character unbroken description %.3f s (target <= %g s): %s"
              % (size, figures["s"], TARGET_S, figures["wrote"]))
    ok = r["ok"]
    for size, per_spell in cards_a_spell(args.build).items():
        print("cards of a real-length spellbook, %s size: %.3f cards a spell (target <= %g)"
              % (size, per_spell, CARDS_A_SPELL[size]))
        ok = ok and per_spell <= CARDS_A_SPELL[size]
    print("ok" if ok else "MISSED")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
