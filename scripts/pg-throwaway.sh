#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A throwaway PostgreSQL server for the club service's tests and load runs,
# from Debian's packages, in a temporary folder on a loopback port.
#   scripts/pg-throwaway.sh start DIR   prints postgresql://club@127.0.0.1:PORT/club
#   scripts/pg-throwaway.sh stop DIR    stops it and removes DIR
# initdb refuses to run as root, so as root the server runs as the postgres
# user. Tests run it with fsync off (nothing there needs to outlive the
# machine); QUARNEL_PG_FSYNC=on keeps PostgreSQL's durable default, for load
# runs that measure durable writes. Exits non-zero (and prints why on stderr) when PostgreSQL is missing.
set -euo pipefail

action="${1:-}"
dir="${2:-}"
if [ -z "$action" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|stop DIR" >&2
  exit 2
fi

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "PostgreSQL server programs not found (Debian package postgresql)" >&2
  exit 1
fi

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

case "$action" in
  start)
    fsync=off
    [ "${QUARNEL_PG_FSYNC:-off}" = on ] && fsync=on
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres "$dir"
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    as_owner "$bin/initdb" -D "$dir/data" -A trust -U club --no-sync -E UTF8 >"$dir/initdb.log" 2>&1 || {
      cat "$dir/initdb.log" >&2
      exit 1
    }
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
      -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=$fsync" start >/dev/null || {
      cat "$dir/server.log" >&2
      exit 1
    }
    as_owner "$bin/psql" -q -h 127.0.0.1 -p "$port" -U club -d postgres -c "CREATE DATABASE club" >/dev/null
    echo "$port" >"$dir/port"
    echo "postgresql://club@127.0.0.1:$port/club"
    ;;
  stop)
    if [ -d "$dir/data" ]; then
      as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    ;;
  *)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
