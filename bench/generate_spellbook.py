#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes a spellbook of real length for the card benchmarks: 204 invented
spells whose descriptions follow the lengths of a wizard's book from a public
game reference (median 721 characters, 75th percentile 1,181, 90th 1,669,
longest 3,825), in paragraphs of English words, with the stat rows a real
list leaves empty (no area of effect, no saving throw) left empty as often.

    python3 bench/generate_spellbook.py OUTPUT.spel [--count N] [--seed S]
"""
import argparse
import random

# Description length at each fraction of the book, sorted; between points the
# length runs straight.
QUANTILES = [(0.0, 110), (0.1, 300), (0.25, 430), (0.5, 721), (0.75, 1181), (0.9, 1669),
             (0.97, 2400), (1.0, 3825)]
WORDS = ("the a of to and creature target spell you your can each within range that it is "
         "for as on with its damage saving throw must make or be takes if an at level "
         "higher when this by one ends up are until duration hit points any feet radius "
         "sphere centered point choose see casting cast slot above magical effect turn "
         "action bonus reaction fire cold lightning acid poison necrotic radiant force "
         "thunder psychic dice succeeds fails half much instead object surface light dim "
         "bright darkness invisible visible ally enemy ground moves move speed distance "
         "concentration minute hour round wall line cone cube cylinder emanates glowing "
         "shimmering barrier arcane eldritch summoned beast fey fiend celestial undead "
         "construct elemental sense telepathic language understand memory illusion "
         "phantasmal image sound smell texture interact physical inspection reveals").split()
SCHOOLS = ["Abjuration", "Conjuration", "Divination", "Enchantment", "Evocation", "Illusion",
           "Necromancy", "Transmutation"]
UNITS = ["Round(s)", "Turn(s)", "Hours(s)", "Special"]


def length_at(fraction):
    for (f0, l0), (f1, l1) in zip(QUANTILES, QUANTILES[1:]):
        if fraction <= f1:
            return int(round(l0 + (l1 - l0) * (fraction - f0) / (f1 - f0)))
    return QUANTILES[-1][1]


def description(length, rng):
    """About length characters of sentences, in paragraphs of 250 to 700."""
    paragraphs = []
    total = 0
    while total < length:
        target = min(length - total, rng.randint(250, 700))
        words = []
        size = 0
        while size < target:
            sentence = [rng.choice(WORDS) for _ in range(rng.randint(6, 18))]
            sentence[0] = sentence[0].capitalize()
            text = " ".join(sentence) + "."
            words.append(text)
            size += len(text) + 1
        paragraph = " ".join(words)[:max(target, 1)].rstrip()
        if not paragraph.endswith("."):
            paragraph += "."
        paragraphs.append(paragraph)
        total += len(paragraph) + 2
    return "^^^^".join(paragraphs)


def spell_line(i, length, rng):
    name = "%s %s" % (rng.choice(WORDS).title(), ["Ward", "Bolt", "Veil", "Sight", "Form",
                                                   "Circle", "Step", "Call"][i % 8]) + " %d" % i
    area = "" if rng.random() < 0.45 else "%d-foot radius" % rng.choice([5, 10, 20, 30, 60])
    save = "" if rng.random() < 0.55 else rng.choice(["Dexterity", "Wisdom", "Constitution"])
    fields = [name, str(i % 10), "", "", "1", str(100 + i), rng.choice(["V, S", "V, S, M", "V"]),
              rng.choice(["Self", "Touch", "60 feet", "120 feet", "30-foot cone"]),
              rng.choice(["Instantaneous", "1 minute", "Concentration, up to 10 minutes",
                          "8 hours", "Until dispelled"]), area, rng.choice(UNITS), "1", save,
              description(length, rng), "Reference Wizard",
              "~~".join(rng.sample(SCHOOLS, 1 if rng.random() < 0.9 else 2))]
    return "||".join(fields)


def write(path, count=204, seed=7):
    rng = random.Random(seed)
    lengths = [length_at(i / (count - 1)) for i in range(count)]
    rng.shuffle(lengths)
    with open(path, "wb") as out:
        out.write(b"For Tomewright Use Only\r\n%d\r\n" % count)
        for i, length in enumerate(lengths):
            out.write(spell_line(i, length, rng).encode("cp1252") + b"\r\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("output")
    parser.add_argument("--count", type=int, default=204)
    parser.add_argument("--seed", type=int, default=7)
    args = parser.parse_args()
    write(args.output, args.count, args.seed)


if __name__ == "__main__":
    main()
