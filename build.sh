#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# One entry point for setting up, building, running and testing TW Viewer.
#   ./build.sh run [FILE]   install missing packages, build, start the viewer
#   ./build.sh test         install missing packages, build, run every test
#   ./build.sh bench        build and print the benchmark table
#   ./build.sh fuzz [SECS]  fuzz each target for SECS seconds (default 60)
#   ./build.sh package      build build/tw-viewer_<version>_<arch>.deb
set -eu
cd "$(dirname "$0")"
ROOT=$(pwd)
JOBS=$(nproc 2>/dev/null || echo 2)

PACKAGES="build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev libqt6svg6
  libsqlcipher-dev sqlcipher libgtest-dev libgmock-dev
  dbus dbus-bin dbus-daemon xauth xvfb
  desktop-file-utils appstream libxml2-utils shared-mime-info libglib2.0-bin man-db groff-base
  clang-14 libclang-rt-14-dev python3
  poppler-utils fonts-dejavu-core weston qt6-wayland
  dpkg-dev file lintian at-spi2-core python3-pyatspi x11-utils
  postgresql libpq-dev postgresql-client
  cups-daemon cups-client
  bash-completion zsh fish"

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else
        echo "build.sh: packages are missing and neither root nor sudo is available: $MISSING" >&2
        exit 1
    fi
}

deps() {
    MISSING=""
    for p in $PACKAGES; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || MISSING="$MISSING $p"
    done
    if [ -n "$MISSING" ]; then
        echo "Installing:$MISSING"
        as_root apt-get update -qq
        DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends $MISSING
    fi
}

configure_and_build() { # DIR [cmake args...]
    dir=$1; shift
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$JOBS"
}

# Runs a build folder's tests. The fixture stops their private PostgreSQL server after the last
# test that needs it; stopping it here too covers a run cut short.
run_tests() { # DIR
    pg_dir=$1/pg-server
    trap 'tests/support/pg_server.sh stop "$pg_dir"; exit 130' INT TERM
    status=0
    (cd "$1" && ctest --output-on-failure -j "$JOBS") || status=$?
    tests/support/pg_server.sh stop "$pg_dir"
    trap - INT TERM
    return "$status"
}

library_beside_programs() {
    if [ ! -e build/bin/Spells.mdb ]; then
        build/bin/tw-library --library build/bin/Spells.mdb create
    fi
}

cmd=${1:-test}
[ $# -gt 0 ] && shift
case "$cmd" in
run)
    deps
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    library_beside_programs
    exec build/bin/tw-viewer "${1:-$ROOT/examples/Arcane.spel}"
    ;;
test)
    deps
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    run_tests build
    if [ "${TW_SKIP_SANITIZERS:-0}" != 1 ]; then
        configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DTW_SANITIZE=ON
        run_tests build-asan
    fi
    if [ -x fuzz/run.sh ] && [ "${TW_SKIP_FUZZ:-0}" != 1 ]; then
        fuzz/run.sh 20
    fi
    ;;
bench)
    deps
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    exec python3 bench/run_all.py --build build
    ;;
fuzz)
    deps
    exec fuzz/run.sh "${1:-60}"
    ;;
package)
    deps
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    (cd build && cpack -G DEB)
    ;;
deps)
    deps
    ;;
*)
    echo "usage: ./build.sh run [FILE] | test | bench | fuzz [SECONDS] | package" >&2
    exit 2
    ;;
esac
