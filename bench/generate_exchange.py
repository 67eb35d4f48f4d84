#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes a large exchange file for the benchmarks: N invented spells with three
schools each, CR LF line ends, Windows-1252 bytes. A .sbok name gets a header."""
import argparse
import os
import random

SCHOOLS = ["Abjuration", "Alteration", "Conjuration/Summoning", "Divination",
           "Enchantment/Charm", "Illusion/Phantasm", "Invocation/Evocation", "Necromancy"]
UNITS = ["Segment(s)", "Round(s)", "Turn(s)", "Hours(s)", "Day(s)", "Special"]
WORDS = ("ember frost veil lattice whisper thorn gloom ward chorus lantern stone mist "
         "shadow spark river oath crown glyph rune sigil ash wind ember tide").split()


def spell_line(i, rng):
    name = "%s %s %d" % (rng.choice(WORDS).title(), rng.choice(WORDS).title(), i)
    # About 500 bytes a line, so 100,000 spells make a file of about 50 MB.
    description = "^^".join(" ".join(rng.choice(WORDS) for _ in range(15)) for _ in range(4))
    fields = [name, str(rng.randint(1, 9)), "Common", "", str(rng.randint(1, 4)),
              str(rng.randint(1, 300)), "V,S,M", "%d yards" % rng.randint(0, 120),
              "%d rounds/level" % rng.randint(1, 9), "%d-foot radius" % rng.randint(5, 40),
              rng.choice(UNITS), str(rng.randint(1, 9)), "Neg.", description,
              "Caster Ëlan %d" % (i % 97), "~~".join(rng.sample(SCHOOLS, 3))]
    return "||".join(fields)


def small_spell_line(i, rng):
    """About 60 bytes: a short name, a few short fields, one school."""
    fields = ["%s %d" % (rng.choice(WORDS).title(), i), str(rng.randint(1, 9)), "", "",
              "1", str(rng.randint(10, 99)), "V", "", "", "", "", "1", "", "", "",
              rng.choice(SCHOOLS[:2])]
    return "||".join(fields)


def cached_small(count, folder):
    """The path of an N-spell file of small spells in folder, written once."""
    path = os.path.join(folder, "bench-small-%d.spel" % count)
    if not os.path.exists(path):
        rng = random.Random(2)
        with open(path + ".part", "wb") as out:
            out.write(b"For Tomewright Use Only\r\n%d\r\n" % count)
            lines = []
            for i in range(count):
                lines.append(small_spell_line(i, rng))
                if len(lines) == 10000:
                    out.write(("\r\n".join(lines) + "\r\n").encode("cp1252"))
                    lines = []
            if lines:
                out.write(("\r\n".join(lines) + "\r\n").encode("cp1252"))
        os.replace(path + ".part", path)
    return path


def cached_unended(size, folder):
    """The path of a file of size bytes without any line end, written once."""
    path = os.path.join(folder, "bench-unended-%d.spel" % size)
    if not os.path.exists(path):
        block = b"x" * (1 << 20)
        with open(path + ".part", "wb") as out:
            for _ in range(size // len(block)):
                out.write(block)
            out.write(b"x" * (size % len(block)))
        os.replace(path + ".part", path)
    return path


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("count", type=int)
    parser.add_argument("output")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    write(args.count, args.output, args.seed)


def cached(count, folder, suffix=".spel"):
    """The path of an N-spell file in folder, written the first time it is asked for."""
    path = os.path.join(folder, "bench-%d%s" % (count, suffix))
    if not os.path.exists(path):
        write(count, path)
    return path


def write(count, output, seed=1, first=0):
    """Spells numbered from first on; files written with distinct ranges share no spell name."""
    rng = random.Random(seed)
    with open(output, "wb") as out:
        out.write(b"For Tomewright Use Only\r\n%d\r\n" % count)
        if output.endswith(".sbok"):
            out.write("||".join(["Benchmark Book", "12", "Human", "Mage"] + ["4"] * 9)
                      .encode("cp1252") + b"\r\n")
        for i in range(first, first + count):
            out.write(spell_line(i, rng).encode("cp1252") + b"\r\n")


if __name__ == "__main__":
    main()
