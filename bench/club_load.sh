#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Load on a loopback club service grown to a given size. The club is first
# filled with RECORDS records in one World Top Ten list (and members), then
# wrk measures, through the public forms: the club Top 10, the list's first
# page, a player's own places in the list, durable writes of new records, and
# a player's places read while writes go on beside them, each at every
# number of connections asked for; then the club's web pages (each page, as a
# browser asks for it, compressed) and the pages beside a player's places. It prints a table of requests per second,
# the 99th-percentile latency, the service's own CPU time per request (steady
# where wall-clock figures move with whatever else the machine runs) and the
# load average at the end of each measure, on SQLite and, when a throwaway
# PostgreSQL server can be started, on PostgreSQL (with fsync on, so its
# writes are durable ones too).
#   bench/club_load.sh [RECORDS] [SECONDS] [CONNECTIONS]
# RECORDS defaults to 200000, SECONDS to 10, CONNECTIONS to "16 32" (a list).
# At 1000000 records the whole run takes about 8 minutes on 2 cores.
# QUARNEL_CLUB names another service binary (build/bin/quarnel-club by
# default); QUARNEL_LOAD_DATABASES=sqlite or postgresql runs one of the two;
# QUARNEL_LOAD_PARTS=club or pages measures only the program's requests or
# only the web pages.
# Needs wrk and curl (Debian packages wrk, curl); the service runs on
# 127.0.0.1 only.
set -euo pipefail
cd "$(dirname "$0")/.."

records="${1:-200000}"
seconds="${2:-10}"
connections="${3:-16 32}"
service="${QUARNEL_CLUB:-build/bin/quarnel-club}"
databases="${QUARNEL_LOAD_DATABASES:-sqlite postgresql}"
parts="${QUARNEL_LOAD_PARTS:-club pages}"
command -v wrk >/dev/null || { echo "wrk is not installed (apt-get install wrk)" >&2; exit 1; }
command -v curl >/dev/null || { echo "curl is not installed (apt-get install curl)" >&2; exit 1; }
[ -x "$service" ] || { echo "$service is missing: cmake --build build --target quarnel-club" >&2; exit 1; }
[[ "$records" =~ ^[0-9]+$ ]] && [ "$records" -le 100000000 ] || { echo "RECORDS must be a number up to 100000000" >&2; exit 2; }
[[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -ge 1 ] && [ "$seconds" -le 3600 ] || { echo "SECONDS must be 1 to 3600" >&2; exit 2; }
for c in $connections; do
  [[ "$c" =~ ^[0-9]+$ ]] && [ "$c" -ge 1 ] && [ "$c" -le 1000 ] || { echo "CONNECTIONS must be numbers from 1 to 1000" >&2; exit 2; }
done

work=$(mktemp -d /tmp/quarnel-load-XXXXXX)
# The web pages are measured too when the service has them.
web_option=""
# (The help is read whole first: grep -q would stop reading it, and the pipe
# would then fail.)
help_text=$("$service" --help 2>/dev/null || true)
if grep -q -- --web-port <<<"$help_text"; then web_option="--web-port 0"; fi
web_url=""
pid=""
pg_dir=""
cleanup() {
  set +e
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [ -n "$pg_dir" ] && scripts/pg-throwaway.sh stop "$pg_dir"
  rm -rf "$work"
}
trap cleanup EXIT

# The seeded players are Seed1 ... Seed999, all of Omsk.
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
cat >"$work/places.lua" <<'LUA'
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
request = function()
  return wrk.format(nil, nil, nil, "gid=23&nick=Seed" .. math.random(1, 999) .. "&city=Omsk")
end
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
# The web pages as a browser asks for them; a member's page of any of the 20.
cat >"$work/page.lua" <<'LUA'
wrk.headers["Accept-Encoding"] = "gzip, deflate, br"
wrk.headers["Accept-Language"] = "de-DE,de;q=0.9,en;q=0.8"
LUA
cat >"$work/player.lua" <<'LUA'
wrk.headers["Accept-Encoding"] = "gzip, deflate, br"
request = function()
  return wrk.format(nil, "/player/Member" .. math.random(1, 20))
end
LUA

start_service() {  # DATABASE
  # One log line per request would measure the log; connections and failures still log.
  QT_LOGGING_RULES="quarnel.club.request.info=false;quarnel.club.web.info=false" "$service" --port 0 --rate-limit 0 \
    --database "$1" $web_option >"$work/service.out" 2>&1 &
  pid=$!
  for _ in $(seq 600); do
    grep -q listening "$work/service.out" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  port=$(sed -n 's/.*127\.0\.0\.1:\([0-9]*\),.*/\1/p' "$work/service.out")
  [ -n "$port" ] || { cat "$work/service.out" >&2; exit 1; }
  url="http://127.0.0.1:$port"
  web_url=""
  local web_port
  web_port=$(sed -n 's/.*web pages on http:\/\/127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/service.out")
  [ -n "$web_port" ] && web_url="http://127.0.0.1:$web_port"
  return 0
}

stop_service() {
  kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  pid=""
}

# The bulk of the records go in by the service's own seeding command where it
# has one (it keeps whatever the service keeps beside each record); an older
# service gets them by SQL into the tables it created.
seed() {  # DATABASE KIND
  if grep -q -- --seed-records <<<"$help_text"; then
    "$service" --database "$1" --seed-records "23:$records" >/dev/null
    return
  fi
  start_service "$1"
  stop_service
  local sql="INSERT INTO records (gid, score, nick, country, city, sex, program_version, stamp, message)
    SELECT 23, ((k % 21) * 7919) % 21 - 10, 'Seed' || (k % 999 + 1), '1-001', 'Omsk', 'M', '4.0', '#', '#'"
  if [ "$2" = sqlite ]; then
    command -v sqlite3 >/dev/null || { echo "sqlite3 is needed to seed this service" >&2; exit 1; }
    sqlite3 "$1" "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < $records) $sql FROM n;"
  else
    psql -q "$1" -c "$sql FROM generate_series(1, $records) AS k;"
  fi
}

# A few members, so the club Top 10 is full, and some records through the form.
grow() {
  for k in $(seq 20); do
    curl -s -o /dev/null -d "nick=Member$k&pw=secret12&city=Omsk&country1=Russia&country2=1-001&sex=M&email=m$k@club.org&dater=01.02.2024&R01=xxx&R02=xxx&R03=xxx&R04=0&R05=0&R06=0" "$url/account"
  done
  for k in $(seq 100); do
    curl -s -o /dev/null -d "gid=23&nick=Seed$k&city=Omsk&country=1-001&score=$((k % 21 - 10))&R7=M&R8=4.0&R9=%23&R10=%23*" "$url/records"
  done
}

# The service's CPU time so far, in clock ticks (user and system).
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
ticks_per_second=$(getconf CLK_TCK)

report() {  # DATABASE-NAME OPERATION CONNECTIONS WRK-OUTPUT [CPU-TICKS]
  local rps p99 count cpu="-" errors load
  rps=$(awk '/Requests\/sec/ {printf "%.0f", $2}' <<<"$4")
  p99=$(awk '$1 == "99%" {print $2}' <<<"$4")
  count=$(awk '/requests in/ {print $1}' <<<"$4")
  if [ -n "${5:-}" ] && [ "${count:-0}" -gt 0 ]; then
    cpu=$(awk -v t="$5" -v n="$count" -v hz="$ticks_per_second" 'BEGIN {printf "%.0f", t * 1e6 / hz / n}')
  fi
  errors=$(awk '/Non-2xx|Socket errors/ {print}' <<<"$4" | tr '\n' ' ')
  load=$(cut -d' ' -f1 /proc/loadavg)
  printf '%-10s %-21s %5s %10s %9s %8s %6s  %s\n' "$1" "$2" "$3" "$rps" "$p99" "$cpu" "$load" "$errors"
}

measure() {  # DATABASE-NAME OPERATION PATH SCRIPT CONNECTIONS [BASE-URL]
  local before out
  before=$(cpu_ticks)
  out=$(wrk -t2 -c"$5" -d"${seconds}s" --timeout 30s --latency -s "$work/$4" "${6:-$url}$3")
  report "$1" "$2" "$5" "$out" $(($(cpu_ticks) - before))
}

# The web pages, each on its own, then all of them beside a player's places
# (both reported), when the service has them.
run_pages() {  # DATABASE-NAME
  [ -n "$web_url" ] || return 0
  local c
  for c in $connections; do
    measure "$1" "page /" / page.lua "$c" "$web_url"
    measure "$1" "page /top" /top page.lua "$c" "$web_url"
    measure "$1" "page /world" /world page.lua "$c" "$web_url"
    measure "$1" "page /tournament" /tournament page.lua "$c" "$web_url"
    measure "$1" "page /player/NICK" / player.lua "$c" "$web_url"
    wrk -t1 -c"$c" -d"${seconds}s" --timeout 30s --latency -s "$work/page.lua" "$web_url/world" >"$work/beside.out" &
    local pages=$!
    local reads
    reads=$(wrk -t1 -c"$c" -d"${seconds}s" --timeout 30s --latency -s "$work/places.lua" "$url/records")
    wait "$pages"
    report "$1" "places beside pages" "$c" "$reads"
    report "$1" "/world beside places" "$c" "$(cat "$work/beside.out")"
  done
}

run_all() {  # DATABASE-NAME
  local c
  for c in $connections; do
    measure "$1" ReadTop10 /account top10.lua "$c"
    measure "$1" ReadRecords /records records.lua "$c"
    measure "$1" ReadRecordsOfPlayer /records places.lua "$c"
    measure "$1" WriteRecord /records write.lua "$c"
    # Reads beside writes: both at once, each with the connections, each reported.
    wrk -t1 -c"$c" -d"${seconds}s" --timeout 30s --latency -s "$work/write.lua" "$url/records" >"$work/beside.out" &
    local writer=$!
    local reads
    reads=$(wrk -t1 -c"$c" -d"${seconds}s" --timeout 30s --latency -s "$work/places.lua" "$url/records")
    wait "$writer"
    report "$1" "places beside writes" "$c" "$reads"
    report "$1" "writes beside places" "$c" "$(cat "$work/beside.out")"
  done
}

echo "club of $records records, $seconds s per measure, $(nproc) cores"
printf '%-10s %-21s %5s %10s %9s %8s %6s\n' database operation conns "requests/s" p99 "CPU us" load
if [[ " $databases " == *" sqlite "* ]]; then
  seed "$work/club.db" sqlite
  start_service "$work/club.db"
  grow
  if [[ " $parts " == *" club "* ]]; then run_all SQLite; fi
  if [[ " $parts " == *" pages "* ]]; then run_pages SQLite; fi
  stop_service
fi

if [[ " $databases " == *" postgresql "* ]]; then
  pg_dir=$(mktemp -d /tmp/quarnel-pg-XXXXXX)
  if pg_url=$(QUARNEL_PG_FSYNC=on scripts/pg-throwaway.sh start "$pg_dir" 2>/dev/null); then
    seed "$pg_url" postgresql
    start_service "$pg_url"
    grow
    if [[ " $parts " == *" club "* ]]; then run_all PostgreSQL; fi
    if [[ " $parts " == *" pages "* ]]; then run_pages PostgreSQL; fi
    stop_service
  else
    pg_dir=""
    echo "PostgreSQL: skipped (no throwaway server could be started)"
  fi
fi
