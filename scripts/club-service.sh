#!/usr/bin/env bash
# Starts and stops the local club service the program's built-in addresses
# point at (127.0.0.1:8080), with its SQLite database in the given folder.
#   scripts/club-service.sh start DATA-FOLDER   starts it unless something already answers there
#   scripts/club-service.sh stop DATA-FOLDER    stops the one this script started
set -euo pipefail
cd "$(dirname "$0")/.."

action="${1:-}"
data="${2:-}"
if [ -z "$action" ] || [ -z "$data" ]; then
  echo "usage: $0 start|stop DATA-FOLDER" >&2
  exit 2
fi
pidfile="$data/quarnel-club.pid"

case "$action" in
  start)
    mkdir -p "$data"
    if curl -s -o /dev/null --max-time 1 http://127.0.0.1:8080/directory; then
      exit 0  # a club service already answers there
    fi
    build/bin/quarnel-club --database "$data/quarnel-club.db" >"$data/quarnel-club.log" 2>&1 &
    echo $! >"$pidfile"
    for _ in $(seq 50); do
      grep -q listening "$data/quarnel-club.log" && exit 0
      kill -0 "$(cat "$pidfile")" 2>/dev/null || break
      sleep 0.1
    done
    echo "The club service did not start:" >&2
    cat "$data/quarnel-club.log" >&2
    rm -f "$pidfile"
    exit 1
    ;;
  stop)
    if [ -f "$pidfile" ]; then
      kill "$(cat "$pidfile")" 2>/dev/null || true
      rm -f "$pidfile"
    fi
    ;;
  *)
    echo "usage: $0 start|stop DATA-FOLDER" >&2
    exit 2
    ;;
esac
