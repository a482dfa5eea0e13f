#!/usr/bin/env bash
# Load on a loopback club service: wrk drives a read (ReadTop10), a list read
# (ReadRecords) and a write (WriteRecord) and the script prints requests per
# second and the 99th-percentile latency of each, on SQLite and, when a
# throwaway PostgreSQL server can be started, on PostgreSQL.
#   bench/club_load.sh [SECONDS] [CONNECTIONS]
# Needs build/bin/quarnel-club (cmake --build build --target quarnel-club) and
# wrk (Debian package wrk).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-10}"
connections="${2:-16}"
service=build/bin/quarnel-club
command -v wrk >/dev/null || { echo "wrk is not installed (apt-get install wrk)" >&2; exit 1; }
[ -x "$service" ] || { echo "$service is missing: cmake --build build --target quarnel-club" >&2; exit 1; }

work=$(mktemp -d /tmp/quarnel-load-XXXXXX)
pid=""
pg_dir=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [ -n "$pg_dir" ] && scripts/pg-throwaway.sh stop "$pg_dir"
  rm -rf "$work"
}
trap cleanup EXIT

cat >"$work/top10.lua" <<'LUA'
wrk.method = "POST"
wrk.body = "kelmokon=0"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
LUA
cat >"$work/records.lua" <<'LUA'
wrk.method = "POST"
wrk.body = "gid=23"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
LUA
cat >"$work/write.lua" <<'LUA'
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
request = function()
  local body = "gid=23&nick=Load" .. math.random(1, 999) .. "&city=Omsk&country=1-001&score=" ..
    math.random(-10, 10) .. "&R7=M&R8=4.0&R9=%23&R10=%23*"
  return wrk.format(nil, nil, nil, body)
end
LUA

start_service() {  # DATABASE
  "$service" --port 0 --rate-limit 0 --database "$1" >"$work/service.out" 2>&1 &
  pid=$!
  for _ in $(seq 50); do
    grep -q listening "$work/service.out" && break
    sleep 0.1
  done
  port=$(sed -n 's/.*127\.0\.0\.1:\([0-9]*\),.*/\1/p' "$work/service.out")
  [ -n "$port" ] || { cat "$work/service.out" >&2; exit 1; }
  url="http://127.0.0.1:$port"
  # A club with members in its Top 10 and a list longer than one page.
  for k in $(seq 20); do
    curl -s -o /dev/null -d "nick=Member$k&pw=secret12&city=Omsk&country1=Russia&country2=1-001&sex=M&email=m$k@club.org&dater=01.02.2024&R01=xxx&R02=xxx&R03=xxx&R04=0&R05=0&R06=0" "$url/account"
  done
  for k in $(seq 200); do
    curl -s -o /dev/null -d "gid=23&nick=Seed$k&city=Omsk&country=1-001&score=$((k % 21 - 10))&R7=M&R8=4.0&R9=%23&R10=%23*" "$url/records"
  done
}

stop_service() {
  kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  pid=""
}

measure() {  # DATABASE-NAME OPERATION PATH SCRIPT
  local out
  out=$(wrk -t2 -c"$connections" -d"${seconds}s" --latency -s "$work/$4" "$url$3")
  local rps p99 errors
  rps=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
  p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
  errors=$(awk '/Non-2xx|Socket errors/ {print}' <<<"$out" | tr '\n' ' ')
  printf '%-11s %-12s %12s %10s  %s\n' "$1" "$2" "$rps" "$p99" "$errors"
}

run_all() {  # DATABASE-NAME
  measure "$1" ReadTop10 /account top10.lua
  measure "$1" ReadRecords /records records.lua
  measure "$1" WriteRecord /records write.lua
}

printf '%-11s %-12s %12s %10s\n' database operation "requests/s" p99
start_service "$work/club.db"
run_all SQLite
stop_service

pg_dir=$(mktemp -d /tmp/quarnel-pg-XXXXXX)
if pg_url=$(scripts/pg-throwaway.sh start "$pg_dir" 2>/dev/null); then
  start_service "$pg_url"
  run_all PostgreSQL
  stop_service
else
  pg_dir=""
  echo "PostgreSQL: skipped (no throwaway server could be started)"
fi
