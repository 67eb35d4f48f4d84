#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The tests' private server answers with the password from its env file, refuses a wrong or
# missing one over TCP, and lets the local socket in without one.
set -eu
[ -n "${TW_TEST_PG_ENV:-}" ] || { echo "TW_TEST_PG_ENV is not set" >&2; exit 1; }
[ "$(stat -c %a "$TW_TEST_PG_ENV")" = 600 ] || { echo "$TW_TEST_PG_ENV is readable by others" >&2; exit 1; }
set -a
# shellcheck source=/dev/null
. "$TW_TEST_PG_ENV"
set +a

# Only what this test passes reaches psql: no password file, service or variables of the caller.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset PGPASSWORD PGSERVICE PGHOST PGPORT PGUSER PGDATABASE PGSSLMODE
export LC_ALL=C PGPASSFILE="$work/none" PGSERVICEFILE="$work/none" PGCONNECT_TIMEOUT=10

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

run_psql() { # PASSWORD psql-args...
    if [ -n "$1" ]; then
        password=$1
        shift
        PGPASSWORD=$password psql -w -X -tA "$@"
    else
        shift
        psql -w -X -tA "$@"
    fi
}

# PASSWORD is empty for none.
expect_answer() { # WHAT EXPECTED PASSWORD psql-args...
    what=$1 expected=$2 password=$3
    shift 3
    got=$(run_psql "$password" "$@" 2>"$work/err") || fail "$what: psql failed: $(cat "$work/err")"
    [ "$got" = "$expected" ] || fail "$what: expected '$expected', got '$got'"
}

expect_refused() { # WHAT MESSAGE PASSWORD psql-args...
    what=$1 message=$2 password=$3
    shift 3
    if run_psql "$password" "$@" >/dev/null 2>"$work/err"; then fail "$what: the server let it in"; fi
    grep -q "$message" "$work/err" || fail "$what: expected '$message', got: $(cat "$work/err")"
}

tcp="-h $TW_TEST_PG_HOST -p $TW_TEST_PG_PORT -U $TW_TEST_PG_USER -d postgres"
# shellcheck disable=SC2086
expect_answer "TCP with the password" 1 "$TW_TEST_PG_PASSWORD" $tcp -c 'select 1'
expect_answer "the URI" "$TW_TEST_PG_USER" "" -c 'select current_user' "$TW_TEST_PG_URI"
expect_answer "the local socket, no password" 127.0.0.1 "" \
    -h "$TW_TEST_PG_SOCKET" -p "$TW_TEST_PG_PORT" -U "$TW_TEST_PG_USER" -d postgres -c 'show listen_addresses'
# shellcheck disable=SC2086
expect_refused "a wrong password" "password authentication failed" "wrong-$TW_TEST_PG_PASSWORD" \
    $tcp -c 'select 1'
# shellcheck disable=SC2086
expect_refused "no password" "no password supplied" "" $tcp -c 'select 1'
echo "the private server answers and checks passwords"
