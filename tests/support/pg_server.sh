#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# A private, throw-away PostgreSQL server for the tests and the benchmarks.
#   pg_server.sh start DIR   a fresh server on a free port of 127.0.0.1; DIR/env tells how to reach it
#   pg_server.sh stop DIR    stops that server and removes DIR; succeeds when nothing runs
# DIR holds env, password and server (the path of the server's own folder under /tmp, which keeps
# the socket path short and stays reachable by the unprivileged user the server runs as under root).
# TW_PG_ROOT names another folder of versioned server programs than Debian's.
set -eu

PG_ROOT=${TW_PG_ROOT:-/usr/lib/postgresql}
MARK=.tw-pg-server
SERVER_USER=nobody

die() {
    echo "pg_server.sh: $*" >&2
    exit 1
}

# The bin folder of the highest installed server version (initdb and pg_ctl are not on Debian's PATH).
server_bin() {
    version=""
    for path in "$PG_ROOT"/*; do
        name=${path##*/}
        case $name in
        *[!0-9]* | "") continue ;;
        esac
        if [ -z "$version" ] || [ "$name" -gt "$version" ]; then version=$name; fi
    done
    bin="$PG_ROOT/$version/bin"
    if [ -z "$version" ] || [ ! -x "$bin/initdb" ] || [ ! -x "$bin/pg_ctl" ] || [ ! -x "$bin/postgres" ]; then
        die "no PostgreSQL server programs (initdb, pg_ctl, postgres) under $PG_ROOT/<version>/bin;" \
            "install the Debian package postgresql (./build.sh deps does)"
    fi
    echo "$bin"
}

# Runs a command as the owner of the given path when we are root (the server refuses to run as
# root), as ourselves otherwise.
as_owner() { # PATH CMD...
    path=$1
    shift
    if [ "$(id -u)" -eq 0 ]; then
        setpriv --reuid="$(stat -c %u "$path")" --regid="$(stat -c %g "$path")" --clear-groups -- "$@"
    else
        "$@"
    fi
}

free_port() {
    python3 -c 'import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])'
}

# DIR must be ours before anything in it is stopped or removed: a mistyped DIR never loses files.
check_ours() { # DIR
    if [ -d "$1" ] && [ ! -e "$1/$MARK" ] && [ -n "$(ls -A "$1")" ]; then
        die "$1 exists and is not a server folder made by pg_server.sh; remove it yourself"
    fi
}

stop() { # DIR
    dir=$1
    [ -e "$dir" ] || return 0
    check_ours "$dir"
    server=""
    [ -f "$dir/server" ] && server=$(cat "$dir/server")
    if [ -n "$server" ] && [ -e "$server/$MARK" ]; then
        if [ -f "$server/data/postmaster.pid" ]; then
            bin=$(server_bin)
            as_owner "$server/data" "$bin/pg_ctl" stop -D "$server/data" -m immediate -w -t 60 \
                >/dev/null 2>&1 || true
            if as_owner "$server/data" "$bin/pg_ctl" status -D "$server/data" >/dev/null 2>&1; then
                die "the server in $server/data is still running after pg_ctl stop"
            fi
        fi
        rm -rf "$server"
    fi
    rm -rf "$dir"
}

start() { # DIR
    case $1 in
    /*) dir=$1 ;;
    *) dir=$(pwd)/$1 ;;
    esac
    bin=$(server_bin)
    stop "$dir" # a server left by an interrupted run
    umask 077
    mkdir -p "$dir"
    : >"$dir/$MARK"
    server=$(mktemp -d /tmp/tw-pg.XXXXXX)
    : >"$server/$MARK"
    echo "$server" >"$dir/server"

    password=$(od -An -tx1 -N18 /dev/urandom | tr -d ' \n')
    printf '%s\n' "$password" >"$server/pwfile"
    mkdir "$server/socket"
    if [ "$(id -u)" -eq 0 ]; then
        chown -R "$SERVER_USER:$(id -gn "$SERVER_USER")" "$server"
    fi
    locale=C
    if locale -a 2>/dev/null | grep -qix 'c\.utf-\{0,1\}8'; then locale=C.UTF-8; fi

    # The server's programs start in its own folder: under root, the unprivileged user may not
    # be able to enter the caller's.
    cd "$server"
    if ! as_owner "$server" "$bin/initdb" -D "$server/data" -U tw --pwfile="$server/pwfile" \
        --auth-host=scram-sha-256 --auth-local=trust --encoding=UTF8 --locale="$locale" --no-sync \
        >"$server/initdb.log" 2>&1; then
        echo "pg_server.sh: initdb failed:" >&2
        tail -n 20 "$server/initdb.log" >&2
        stop "$dir"
        exit 1
    fi
    rm -f "$server/pwfile"

    # Another program may take the free port before the server binds it; try a few.
    tries=0
    while :; do
        port=$(free_port)
        if as_owner "$server" "$bin/pg_ctl" start -w -t 60 -D "$server/data" -l "$server/log" \
            -o "-c listen_addresses=127.0.0.1 -p $port -k $server/socket -c fsync=off -c max_connections=50" \
            >/dev/null 2>&1; then
            break
        fi
        tries=$((tries + 1))
        if [ "$tries" -lt 3 ] && grep -q 'could not bind' "$server/log" 2>/dev/null; then
            continue
        fi
        echo "pg_server.sh: the PostgreSQL server did not start; the end of its log:" >&2
        tail -n 20 "$server/log" >&2 2>/dev/null || true
        stop "$dir"
        exit 1
    done

    printf '%s\n' "$password" >"$dir/password"
    {
        echo "TW_TEST_PG_HOST=127.0.0.1"
        echo "TW_TEST_PG_PORT=$port"
        echo "TW_TEST_PG_USER=tw"
        echo "TW_TEST_PG_PASSWORD=$password"
        echo "TW_TEST_PG_SOCKET=$server/socket"
        echo "TW_TEST_PG_URI=postgresql://tw:$password@127.0.0.1:$port/postgres"
    } >"$dir/env.part"
    mv "$dir/env.part" "$dir/env"
}

[ $# -eq 2 ] || die "usage: pg_server.sh start DIR | stop DIR"
case "$1" in
start) start "$2" ;;
stop) stop "$2" ;;
*) die "usage: pg_server.sh start DIR | stop DIR" ;;
esac
