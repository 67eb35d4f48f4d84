#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Text search benchmarks on a library file:

- a library of 100,000 spells with descriptions of ordinary words, the library already open
  (bench/reader/bench_text_search, median of 7): a two-word query matching 40 spells
  (target <= 20 ms), a two-word query matching about 15 % of them (<= 150 ms), a prefix query
  (<= 50 ms); and the same library without the index, for comparison; as a whole process,
  `tw-library spells --text` of the 40-spell query against `grep -c -E` of its two words over
  the library exported to a spell file (target a ratio of at most 3);
- `tw-library import` of 10,000 spells into a library with the index and into one without
  (the index removed), both reported, goal a ratio of at most 3; and how much the index
  grows the file against the bytes of its text (goal <= 1.5).

    python3 bench/bench_text.py [--build BUILD_DIR] [--count N]

run(build_dir, work) gives bench/run_all.py its table rows.
"""
import argparse
import json
import os
import random
import secrets
import shutil
import statistics
import subprocess
import tempfile
import time

SPELLS = 100_000
IMPORTED = 10_000
RARE = 40          # spells holding both words of the narrow query
COMMON = 0.15      # share of spells holding both words of the broad query
QUERIES = ["tarnished lantern", "ember ward", "glimm*"]
TARGETS_MS = [20, 150, 50]
TARGET_IMPORT = 3.0
TARGET_GROWTH = 1.5
TARGET_GREP = 3.0

WORDS = ("the a of and to in with that by from light dark stone river oath crown glyph rune "
         "sigil ash wind tide frost veil thorn gloom chorus mist shadow spark caster target "
         "creature damage round turn range area effect saving throw negates half level per "
         "feet yards radius cone line burst wall bolt flame cold acid lightning poison heal "
         "undead charm sleep fear silence").split()


def spell_line(i, rng, narrow):
    words = [rng.choice(WORDS) for _ in range(60)]
    if i in narrow:
        words[rng.randrange(60)] = "tarnished"
        words[rng.randrange(60)] = "lantern"
    if rng.random() < COMMON:
        words[rng.randrange(60)] = "ember"
        words[rng.randrange(60)] = "ward"
    if rng.random() < 0.01:
        words[rng.randrange(60)] = rng.choice(["glimmer", "glimmering", "glimmers"])
    description = " ".join(words)
    fields = ["Spell %06d" % i, str(rng.randint(1, 9)), "Common", "", "1",
              str(rng.randint(1, 300)), "V,S,M", "%d yards" % rng.randint(0, 120),
              "%d rounds/level" % rng.randint(1, 9), "%d-foot radius" % rng.randint(5, 40),
              "Round(s)", "1", "Neg.", description, "Caster %d" % (i % 97), "Alteration"]
    return "||".join(fields)


def write(count, path, seed=7):
    """A spell file whose text is the searched text; returns the bytes of that text."""
    rng = random.Random(seed)
    narrow = set(rng.sample(range(count), min(RARE, count)))
    text = 0
    with open(path, "wb") as out:
        out.write(b"For Tomewright Use Only\r\n%d\r\n" % count)
        for i in range(count):
            line = spell_line(i, rng, narrow).encode("cp1252")
            text += len(line)
            out.write(line + b"\r\n")
    return text


def _timed(args, env):
    start = time.perf_counter()
    result = subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if result.returncode != 0:
        raise RuntimeError("%s failed: %s" % (args[0], result.stderr.decode(errors="replace")))
    return time.perf_counter() - start


def measure(build_dir, count=SPELLS, work=None):
    tool = os.path.join(build_dir, "bin", "tw-library")
    searcher = os.path.join(build_dir, "bench", "bench_text_search")
    password = secrets.token_hex(16)
    env = dict(os.environ, TW_LIBRARY_PASSWORD=password)
    env.pop("TW_LIBRARY", None)
    figures = {}
    with tempfile.TemporaryDirectory(prefix="tw-bench-text-", dir=work) as folder:
        spells = os.path.join(folder, "search.spel")
        write(count, spells)
        library = os.path.join(folder, "search.mdb")
        subprocess.run([tool, "--library", library, "create"], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        _timed([tool, "--library", library, "import", spells], env)
        out = subprocess.run([searcher, library] + QUERIES, env=env, check=True,
                             stdout=subprocess.PIPE).stdout
        figures["indexed"] = json.loads(out)
        exported = os.path.join(folder, "exported.spel")
        _timed([tool, "--library", library, "export", "-o", exported], env)
        first, second = QUERIES[0].split()
        pattern = "%s.*%s|%s.*%s" % (first, second, second, first)
        figures["process"] = min(_timed([tool, "--library", library, "spells", "--text",
                                         QUERIES[0]], env) for _ in range(5))
        figures["grep"] = min(_timed(["grep", "-c", "-E", pattern, exported], env)
                              for _ in range(5))
        subprocess.run([searcher, "--drop-index", library], env=env, check=True)
        out = subprocess.run([searcher, library] + QUERIES, env=env, check=True,
                             stdout=subprocess.PIPE).stdout
        figures["unindexed"] = json.loads(out)

        imported = os.path.join(folder, "import.spel")
        text = write(IMPORTED, imported, seed=11)
        empty = os.path.join(folder, "empty.mdb")
        subprocess.run([tool, "--library", empty, "create"], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        bare = os.path.join(folder, "bare.mdb")
        shutil.copyfile(empty, bare)
        subprocess.run([searcher, "--drop-index", bare], env=env, check=True)
        times = {"with": [], "without": []}
        sizes = {}
        for run in range(3):
            for kind, source in (("with", empty), ("without", bare)):
                target = os.path.join(folder, "%s-%d.mdb" % (kind, run))
                shutil.copyfile(source, target)
                times[kind].append(_timed([tool, "--library", target, "import", imported], env))
                sizes[kind] = os.path.getsize(target)
        figures["import"] = {k: statistics.median(v) for k, v in times.items()}
        figures["sizes"] = sizes
        figures["text_bytes"] = text
    return figures


def run(build_dir, work=None):
    """Rows of (benchmark, measured, ratio, target) for bench/run_all.py."""
    try:
        f = measure(build_dir, work=work)
    except (RuntimeError, subprocess.CalledProcessError) as e:
        return [("text search, library file", "failed: %s" % str(e).strip().splitlines()[0],
                 None, "")]
    rows = []
    for query, bare, target in zip(f["indexed"]["queries"], f["unindexed"]["queries"],
                                   TARGETS_MS):
        rows.append(("text search %r, %d spells, library open" % (query["query"], SPELLS),
                     "%.1f ms, %d found (without the index %.1f ms)"
                     % (query["median_ms"], query["found"], bare["median_ms"]),
                     None, "<= %d ms" % target))
    rows.append(("tw-library spells --text %r vs grep -c -E, %d spells" % (QUERIES[0], SPELLS),
                 "%.3f s vs %.3f s" % (f["process"], f["grep"]),
                 round(f["process"] / f["grep"], 2), "<= %g" % TARGET_GREP))
    imp = f["import"]
    rows.append(("import %d spells, with the text index vs without" % IMPORTED,
                 "%.2f s vs %.2f s" % (imp["with"], imp["without"]),
                 round(imp["with"] / imp["without"], 2), "<= %g" % TARGET_IMPORT))
    growth = (f["sizes"]["with"] - f["sizes"]["without"]) / f["text_bytes"]
    rows.append(("library file growth by the text index, %d spells" % IMPORTED,
                 "%.1f MB vs %.1f MB, text %.1f MB"
                 % (f["sizes"]["with"] / 1e6, f["sizes"]["without"] / 1e6, f["text_bytes"] / 1e6),
                 round(growth, 2), "<= %g of the text" % TARGET_GROWTH))
    return rows


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build", help="build folder (default: build)")
    args = parser.parse_args(argv)
    for label, measured, ratio, target in run(os.path.abspath(args.build)):
        print("%s: %s%s (target %s)" % (label, measured,
                                         "" if ratio is None else " ratio %s" % ratio, target))
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
