#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two club service instances on one throwaway PostgreSQL behind haproxy, all
# on 127.0.0.1. A stream of records and tournament results is written
# through the proxy, and one instance is killed (SIGKILL) while writes are
# in flight in it; afterwards every write the proxy acknowledged must be in
# the database once, a write cut off must be there whole or not at all, and
# every place the service gives must be the one a plain count over the
# database gives.
#   scripts/club-two-instances.sh [BUILD-DIR]
# Exits 0 with a message when haproxy or PostgreSQL is missing (Debian
# packages haproxy, postgresql).
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
service="$build/bin/quarnel-club"
[ -x "$service" ] || { echo "$service is missing" >&2; exit 1; }
command -v haproxy >/dev/null || { echo "Two-instance test skipped: haproxy is not installed (apt-get install haproxy)"; exit 0; }
command -v curl >/dev/null || { echo "Two-instance test skipped: curl is not installed"; exit 0; }
command -v psql >/dev/null || { echo "Two-instance test skipped: psql is not installed"; exit 0; }

work=$(mktemp -d /tmp/quarnel-two-XXXXXX)
pg_dir=$(mktemp -d /tmp/quarnel-pg-XXXXXX)
pids=()
pg_started=""
cleanup() {
  set +e
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null; done
  if [ -n "$pg_started" ]; then scripts/pg-throwaway.sh stop "$pg_dir"; else rm -rf "$pg_dir"; fi
  rm -rf "$work"
}
trap cleanup EXIT

if ! pg_url=$(scripts/pg-throwaway.sh start "$pg_dir" 2>"$work/pg.err"); then
  echo "Two-instance test skipped: no throwaway PostgreSQL server ($(head -n 1 "$work/pg.err"))"
  exit 0
fi
pg_started=1

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

start_instance() {  # NUMBER -> sets port_NUMBER, pid in pids
  local out="$work/instance$1.out"
  QT_LOGGING_RULES="quarnel.club.request.info=false" "$service" --port 0 --rate-limit 0 --trust-proxy \
    --database "$pg_url" >"$out" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    grep -q listening "$out" && break
    sleep 0.1
  done
  local port
  port=$(sed -n 's/.*127\.0\.0\.1:\([0-9]*\),.*/\1/p' "$out")
  [ -n "$port" ] || { cat "$out" >&2; exit 1; }
  eval "port_$1=$port"
}

start_instance 1
first_pid=${pids[0]}
start_instance 2
proxy_port=$(free_port)
cat >"$work/haproxy.cfg" <<EOF
global
  maxconn 256
defaults
  mode http
  timeout connect 2s
  timeout client 20s
  timeout server 20s
  retries 2
  option redispatch
frontend club
  bind 127.0.0.1:$proxy_port
  option forwardfor
  default_backend instances
backend instances
  balance roundrobin
  server one 127.0.0.1:$port_1 check inter 500ms fall 1
  server two 127.0.0.1:$port_2 check inter 500ms fall 1
EOF
haproxy -f "$work/haproxy.cfg" -db >"$work/haproxy.out" 2>&1 &
pids+=($!)
url="http://127.0.0.1:$proxy_port"
for _ in $(seq 50); do
  curl -s -o /dev/null -d "rgid=23" "$url/records" && break
  sleep 0.1
done

sql() { psql -qAt "$pg_url" -c "$1"; }
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Tournament players, each with a key of 30 letters and digits.
key() { printf 'K%.0s' $(seq 28); printf '%02d' "$1"; }
for p in 1 2 3 4; do
  answer=$(curl -s -d "pid=23&nick=Player$p&country=1-001&city=Omsk&sex=M&email=p$p@club.org&keyx=$(key "$p")&date1=01.02.2024&date2=01.02.2024&rating=1000&sessions=0&R13=0&R14=0&R15=%23" "$url/stats")
  [ "$answer" = '$ ok#' ] || fail "tournament registration of Player$p answered '$answer'"
done

# A stream of records from several writers at once, each on a kept-alive
# connection through the proxy; once a third of them are acknowledged the
# first instance is killed while it holds writes of its own, so some requests
# fail in flight. Each record carries its own marker in its stamp.
cat >"$work/stream.py" <<'PY'
import http.client, os, re, signal, sys, threading
port, victim, total, out = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
writers = 8
lock = threading.Lock()
acked, unacked = [], []
killed = threading.Event()
cut_off = [0]
before_kill = [0]
def write(w):
    conn = None
    for k in range(total // writers):
        marker = "w%dn%d" % (w, k)
        body = "gid=23&nick=Player%d&city=Omsk&country=1-001&score=%d&R7=M&R8=4.0&R9=%s&R10=%%23*" % (
            k % 4 + 1, k % 21 - 10, marker)
        ok = False
        try:
            if conn is None:
                conn = http.client.HTTPConnection("127.0.0.1", port, timeout=20)
            conn.request("POST", "/records", body, {"Content-Type": "application/x-www-form-urlencoded"})
            reply = conn.getresponse()
            text = reply.read().decode("latin-1")
            ok = reply.status == 200 and re.fullmatch(r"\$[0-9]+#", text) is not None
        except (OSError, http.client.HTTPException):
            conn = None
        with lock:
            (acked if ok else unacked).append(marker)
            if not ok and killed.is_set():
                cut_off[0] += 1
            if not ok and not killed.is_set():
                before_kill[0] += 1
            if not killed.is_set() and len(acked) >= total // 3:
                os.kill(victim, signal.SIGKILL)
                killed.set()
                print("killed instance 1 after %d acknowledged writes" % len(acked), flush=True)
threads = [threading.Thread(target=write, args=(w,)) for w in range(writers)]
for t in threads: t.start()
for t in threads: t.join()
with open(out + ".acked", "w") as f: f.write("".join(m + "\n" for m in acked))
with open(out + ".unacked", "w") as f: f.write("".join(m + "\n" for m in unacked))
print("%d acknowledged, %d failed (%d after the kill, %d before it)" % (len(acked), len(unacked), cut_off[0],
      before_kill[0]), flush=True)
PY
total_writes=1200
python3 "$work/stream.py" "$proxy_port" "$first_pid" "$total_writes" "$work/stream" >"$work/stream.out" 2>&1 &
stream=$!
sessions=(0 0 0 0 0)
ratings=(1000 1000 1000 1000 1000)
for round in $(seq 12); do
  p=$((round % 4 + 1))
  next=$((${ratings[$p]} + (round % 3 - 1) * 5))
  answer=$(curl -s --max-time 20 -d "qid=23&nick=Player$p&keyx=$(key "$p")&rating=$next&sessions=$((${sessions[$p]} + 1))&date2=02.02.2024" "$url/stats" || true)
  if [ "$answer" = '$ ok#' ]; then
    ratings[$p]=$next
    sessions[$p]=$((${sessions[$p]} + 1))
  fi
done
wait "$stream" || fail "the stream of writes failed: $(cat "$work/stream.out")"
cat "$work/stream.out"
kill -0 "$first_pid" 2>/dev/null && fail "instance 1 was never killed"
acked="$work/stream.acked"
# Some writes were on their way through the killed instance: the kill really
# cut requests off rather than falling between them.
in_flight=$(sed -n 's/.*(\([0-9]*\) after the kill.*/\1/p' "$work/stream.out")
[ "${in_flight:-0}" -gt 0 ] || fail "no request was in flight when instance 1 was killed"
# Before the kill both instances were up: two instances writing one database
# at once must not fail each other (no deadlock answered 500, no write lost).
before=$(sed -n 's/.*, \([0-9]*\) before it).*/\1/p' "$work/stream.out")
[ "${before:-1}" = 0 ] || fail "${before:-?} writes failed while both instances were up"

# Nothing acknowledged is lost.
count=$(wc -l <"$acked")
[ "$count" -gt 0 ] || fail "no write was acknowledged"
sql "SELECT stamp FROM records WHERE gid = 23" | sort >"$work/stored"
missing=$(sort "$acked" | comm -23 - "$work/stored" | wc -l)
[ "$missing" = 0 ] || fail "$missing acknowledged records are missing"
twice=$(uniq -d "$work/stored" | wc -l)
[ "$twice" = 0 ] || fail "$twice records are stored twice"
# A write cut off is there whole or not at all: every score's count and the
# orders within it agree with the records stored.
broken=$(sql "SELECT COUNT(*) FROM record_groups g FULL JOIN (SELECT gid, score_group, COUNT(*) AS n,
  COUNT(DISTINCT order_in_group) AS orders, MIN(order_in_group) AS lo, MAX(order_in_group) AS hi FROM records
  GROUP BY gid, score_group) r ON g.gid = r.gid AND g.score_group = r.score_group
  WHERE g.records IS DISTINCT FROM r.n OR r.orders <> r.n OR r.lo <> 1 OR r.hi <> r.n")
[ "$broken" = 0 ] || fail "$broken score groups disagree with the records they count"

# Every place as a plain count gives it.
for p in 1 2 3 4; do
  expected=$(sql "SELECT string_agg(line, '' ORDER BY place) FROM (SELECT place, '\$' || place || ' ' || id || ' ' || score || ' ' || nick || ' ' || country || ' ' || city || ' ' || sex || ' ' || program_version || ' ' || stamp || ' ' || message || '*' AS line FROM (SELECT *, ROW_NUMBER() OVER (ORDER BY score DESC, id) AS place FROM records WHERE gid = 23) ranked WHERE nick = 'Player$p' AND city = 'Omsk' ORDER BY place LIMIT 10) firsts")
  answer=$(curl -s -d "gid=23&nick=Player$p&city=Omsk" "$url/records")
  [ "$answer" = "$expected" ] || fail "places of Player$p: '$answer', a plain count gives '$expected'"
  above=$(sql "SELECT COUNT(*) FROM tour_players WHERE gid = 23 AND rating > (SELECT rating FROM tour_players WHERE gid = 23 AND nick = 'Player$p')")
  answer=$(curl -s -d "tid=23&nick=Player$p&keyx=$(key "$p")" "$url/stats")
  [ "$answer" = "\$$((above + 1))#" ] || fail "tournament place of Player$p: '$answer', a plain count gives $((above + 1))"
done
total=$(sql "SELECT COUNT(*) FROM records WHERE gid = 23")
answer=$(curl -s -d "rgid=23" "$url/records")
[ "$answer" = "\$$total#" ] || fail "record count '$answer', the database holds $total"

if [ "$failures" -gt 0 ]; then
  echo "Two-instance test: $failures failures" >&2
  exit 1
fi
echo "Two-instance test passed: $count of $total_writes writes acknowledged and all kept, $in_flight cut off in flight, places right after one instance was killed"
