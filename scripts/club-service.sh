#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts and stops the local club service the program's built-in addresses
# point at (127.0.0.1:8080), with its SQLite database in the given folder.
#   scripts/club-service.sh start DATA-FOLDER   starts it unless something already answers there;
#                                               prints the service's process id when it started one
#   scripts/club-service.sh stop DATA-FOLDER    stops the one this script started
# QUARNEL_CLUB_PORT names another port (for tests); QUARNEL_CLUB_BINARY
# another program than build/bin/quarnel-club.
set -euo pipefail
cd "$(dirname "$0")/.."

action="${1:-}"
data="${2:-}"
if [ -z "$action" ] || [ -z "$data" ]; then
  echo "usage: $0 start|stop DATA-FOLDER" >&2
  exit 2
fi
port="${QUARNEL_CLUB_PORT:-8080}"
binary="${QUARNEL_CLUB_BINARY:-build/bin/quarnel-club}"
pidfile="$data/quarnel-club.pid"

# The process id in the pid file, when that process is still a club service
# (a stale file may name a process id the system has since given away).
service_pid() {
  local pid
  pid=$(cat "$pidfile" 2>/dev/null) || return 1
  [[ "$pid" =~ ^[0-9]+$ ]] || return 1
  [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "quarnel-club" ] || return 1
  echo "$pid"
}

# Whether the process runs (a zombie that nobody has reaped yet does not).
running() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

case "$action" in
  start)
    mkdir -p "$data"
    if curl -s -o /dev/null --max-time 1 "http://127.0.0.1:$port/directory"; then
      echo "A club service already answers on 127.0.0.1:$port: the program uses it." >&2
      exit 0
    fi
    "$binary" --port "$port" --database "$data/quarnel-club.db" >"$data/quarnel-club.log" 2>&1 &
    pid=$!
    echo "$pid" >"$pidfile"
    for _ in $(seq 50); do
      if grep -q listening "$data/quarnel-club.log"; then
        echo "The local club service runs on 127.0.0.1:$port (log: $data/quarnel-club.log)." >&2
        echo "$pid"
        exit 0
      fi
      running "$pid" || break
      sleep 0.1
    done
    echo "The club service did not start:" >&2
    cat "$data/quarnel-club.log" >&2
    kill "$pid" 2>/dev/null || true
    rm -f "$pidfile"
    exit 1
    ;;
  stop)
    if pid=$(service_pid); then
      kill "$pid" 2>/dev/null || true
      # Gone within five seconds, or made to go.
      for _ in $(seq 50); do
        running "$pid" || break
        sleep 0.1
      done
      if running "$pid"; then kill -9 "$pid" 2>/dev/null || true; fi
    fi
    rm -f "$pidfile"
    ;;
  *)
    echo "usage: $0 start|stop DATA-FOLDER" >&2
    exit 2
    ;;
esac
