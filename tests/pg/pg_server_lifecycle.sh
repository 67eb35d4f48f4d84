#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# pg_server.sh replaces a server left by an interrupted run, leaves no process or folder behind
# when stopped, stops twice without complaint, keeps its hands off a folder it did not make, and
# fails loudly on a machine without the server programs.
set -eu
script=$1
work=$(mktemp -d)
dir="$work/pg"
cleanup() {
    sh "$script" stop "$dir" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A zombie still has a /proc entry; it no longer runs.
running() { # PID
    [ -r "/proc/$1/stat" ] && [ "$(cut -d ' ' -f 3 "/proc/$1/stat" 2>/dev/null)" != Z ]
}

server_pid() {
    head -n 1 "$(cat "$dir/server")/data/postmaster.pid"
}

sh "$script" start "$dir" || fail "the first start failed"
first_server=$(cat "$dir/server")
first_pid=$(server_pid)
running "$first_pid" || fail "no server process after start"
if [ "$(id -u)" -eq 0 ]; then
    [ "$(stat -c %u "/proc/$first_pid")" -ne 0 ] || fail "the server runs as root"
fi

sh "$script" start "$dir" || fail "a start over a running server's folder failed"
running "$first_pid" && fail "the earlier server still runs after a new start"
[ -e "$first_server" ] && fail "the earlier server's folder $first_server is left"
second_server=$(cat "$dir/server")
second_pid=$(server_pid)
running "$second_pid" || fail "no server process after the second start"
grep -q "^TW_TEST_PG_PORT=[0-9][0-9]*$" "$dir/env" || fail "env has no port: $(cat "$dir/env")"

sh "$script" stop "$dir" || fail "stop failed"
running "$second_pid" && fail "the server still runs after stop"
[ -e "$dir" ] && fail "$dir is left after stop"
[ -e "$second_server" ] && fail "$second_server is left after stop"
sh "$script" stop "$dir" || fail "a stop with nothing running failed"

mkdir "$work/foreign"
echo keep >"$work/foreign/notes"
for action in start stop; do
    if sh "$script" "$action" "$work/foreign" 2>/dev/null; then fail "$action took a folder it did not make"; fi
    [ "$(cat "$work/foreign/notes")" = keep ] || fail "$action touched a folder it did not make"
done

mkdir "$work/no-server"
if TW_PG_ROOT="$work/no-server" sh "$script" start "$dir" 2>"$work/err"; then
    fail "start succeeded without server programs"
fi
grep -q "install the Debian package postgresql" "$work/err" || fail "unclear message: $(cat "$work/err")"
echo "pg_server.sh starts, replaces and stops its server cleanly"
