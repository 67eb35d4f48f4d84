#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang, replays the corpus, then fuzzes each
# target for the given number of seconds. New findings land in fuzz/out/.
# A crash, in the replay or while fuzzing, fails the script with the path of
# the input that caused it.
set -eu
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-60}
BUILD=build-fuzz
CXX=clang++-14 CC=clang-14 cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTW_FUZZ=ON -DTW_BUILD_TESTS=OFF \
    "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined >/dev/null
cmake --build "$BUILD" --target fuzz_reader fuzz_count fuzz_search
mkdir -p fuzz/out
export TMPDIR=${TMPDIR:-/tmp}
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# Runs one fuzzer; on failure shows the end of its log and the input it saved.
run() {
    status=0
    "$@" >"$log" 2>&1 || status=$?
    if [ "$status" -eq 0 ]; then
        tail -2 "$log"
        return 0
    fi
    tail -30 "$log"
    artifact=$(sed -n 's/.*Test unit written to \([^ ]*\).*/\1/p' "$log" | tail -1)
    echo "FAILED: $1 exited with status $status; input: ${artifact:-none saved}" >&2
    exit 1
}

for target in reader count search; do
    work=$(mktemp -d)
    cp fuzz/corpus/$target/* "$work"/
    if [ "$target" = reader ]; then
        # Seed with the example files, once as each kind.
        for f in examples/*; do
            { printf '\000'; cat "$f"; } >"$work/spel-$(basename "$f")"
            { printf '\001'; cat "$f"; } >"$work/sbok-$(basename "$f")"
        done
    fi
    echo "== fuzz_$target: replay, then ${SECONDS_EACH}s"
    run "$BUILD/fuzz/fuzz_$target" -runs=0 -artifact_prefix=fuzz/out/ "$work"
    run "$BUILD/fuzz/fuzz_$target" -max_total_time="$SECONDS_EACH" -max_len=4096 -timeout=10 \
        -artifact_prefix=fuzz/out/ -print_final_stats=0 "$work"
    rm -rf "$work"
done
