#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two copies of the program in two homes that cannot reach each other, the
# club service reachable from both: three network namespaces, `club`,
# `home1` and `home2`, joined by a veth pair from each home to the club, in
# two subnets of their own. Each home's default route points at the club,
# but the club forwards nothing (net.ipv4.ip_forward=0 inside it), as two
# homes behind their own routers are to each other. The script first shows
# that: a TCP connection from home1 to a service listening in home2 fails,
# while both homes reach the club service (started in `club` on a throwaway
# SQLite database), whose echo answers each home with its own address.
# Then the copies play through the club's relay, driven by
# tests/e2e/relay_peer: a single network game by code and a world
# tournament table; the script checks the way each copy saw ("through the
# club"), that legs and chat arrived both ways and that the tournament
# results are on the service.
#   scripts/netns-relay-e2e.sh [BUILD-DIR]
# Needs root and `ip netns`; exits 0 with a message where they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
service="$build/bin/quarnel-club"
peer="$build/bin/relay_peer"
for f in "$service" "$peer"; do
  [ -x "$f" ] || { echo "$f is missing" >&2; exit 1; }
done
command -v ip >/dev/null || { echo "Two-network test skipped: the ip command is missing (package iproute2)"; exit 0; }
command -v curl >/dev/null || { echo "Two-network test skipped: curl is not installed"; exit 0; }
if [ "$(id -u)" -ne 0 ]; then
  echo "Two-network test skipped: network namespaces need root (run ./test.sh as root)"
  exit 0
fi

# Names of our own, so that a second run or another checkout side by side
# never meets these.
tag="qn$$"
club="$tag-club" home1="$tag-home1" home2="$tag-home2"
probe="$tag-probe"
# A container may let a namespace be made but not entered, or keep veth
# pairs from it: all three are tried first.
if ! { ip netns add "$probe" && ip netns exec "$probe" ip link set lo up &&
  ip -n "$probe" link add name a type veth peer name b; } 2>/dev/null; then
  ip netns del "$probe" 2>/dev/null || true
  echo "Two-network test skipped: this machine does not allow network namespaces with veth pairs"
  exit 0
fi
ip netns del "$probe"

work=$(mktemp -d /tmp/quarnel-netns-XXXXXX)
pids=()
namespaces=()
cleanup() {
  set +e
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null; done
  # Deleting a namespace deletes its end of each veth pair, and with it
  # the other end.
  for n in "${namespaces[@]}"; do ip netns del "$n" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

. scripts/netns-homes.sh
make_homes 10.241

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# start_service NAMESPACE ADDRESS PORT NAME [OPTIONS...]: a club service on a
# database of its own; waits until it listens.
start_service() {
  local n="$1" address="$2" port="$3" name="$4"
  shift 4
  ip netns exec "$n" "$service" --address "$address" --port "$port" --rate-limit 0 --database "$work/$name.db" "$@" \
    >"$work/$name.out" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    grep -q listening "$work/$name.out" && return 0
    kill -0 "${pids[-1]}" 2>/dev/null || break
    sleep 0.1
  done
  cat "$work/$name.out" >&2
  echo "the club service in $n did not start" >&2
  exit 1
}

# The club service listens on every address of the club; its public URL is
# the address home1 knows it by (one instance: every table and code is its
# own).
club_port=8080
start_service "$club" 0.0.0.0 "$club_port" club --public-url "http://$club_addr1:$club_port"
url1="http://$club_addr1:$club_port" url2="http://$club_addr2:$club_port"

# Something listens in home2, and home2 itself reaches it: a failure from
# home1 is the network's, not an empty port's.
start_service "$home2" "$home2_addr" 9000 home2-listener
in_ns "$home2" curl -s -o /dev/null --max-time 5 -d "rgid=23" "http://$home2_addr:9000/records" ||
  fail "home2 cannot reach its own listener"
if in_ns "$home1" curl -s -o /dev/null --connect-timeout 3 --max-time 5 -d "rgid=23" "http://$home2_addr:9000/records"; then
  fail "home1 reached home2 directly"
fi
if in_ns "$home2" curl -s -o /dev/null --connect-timeout 3 --max-time 5 "http://$home1_addr:9/"; then
  fail "home2 reached home1 directly"
fi

# Both homes reach the club service, and its echo answers each home with
# its own address; a plain GET of the relay is told to upgrade.
for h in 1 2; do
  n=$([ $h = 1 ] && echo "$home1" || echo "$home2")
  u=$([ $h = 1 ] && echo "$url1" || echo "$url2")
  own=$([ $h = 1 ] && echo "$home1_addr" || echo "$home2_addr")
  answer=$(in_ns "$n" curl -s --max-time 5 -d "rgid=23" "$u/records" || true)
  [ "$answer" = '$0#' ] || fail "home$h: the club's record count answered '$answer'"
  answer=$(in_ns "$n" curl -s --max-time 5 "$u/ip" || true)
  [ "$answer" = "$own" ] || fail "home$h: the echo answered '$answer', not its address $own"
  status=$(in_ns "$n" curl -s -o /dev/null -w '%{http_code}' --max-time 5 "$u/relay" || true)
  [ "$status" = 426 ] || fail "home$h: a plain GET of /relay answered $status, not 426"
done

# start_peer NAMESPACE NAME ARGS...: one headless copy in a home; its lines
# go to $work/NAME.out.
start_peer() {
  local n="$1" name="$2"
  shift 2
  ip netns exec "$n" "$peer" "$@" >"$work/$name.out" 2>"$work/$name.err" &
  pids+=($!)
  eval "pid_$name=$!"
}
# wait_peer NAME: waits for the copy to end (it ends itself within two
# minutes); its lines are shown when it failed.
wait_peer() {
  local pid
  eval "pid=\$pid_$1"
  if ! wait "$pid"; then
    fail "$1 failed: $(grep FAILED "$work/$1.out" || tail -n 3 "$work/$1.err")"
  fi
}
# line NAME PREFIX: the rest of NAME's first line starting with PREFIX.
line() { sed -n "s/^$2 //p" "$work/$1.out" | head -n 1; }

# check_game HOST GUEST: both went through the club, each received the legs
# the other sent and its chat line, the host won (the guest gave up).
check_game() {
  local host="$1" guest="$2" who
  for who in "$host" "$guest"; do
    [ "$(line "$who" WAY)" = "through the club" ] || fail "$who: the game went '$(line "$who" WAY)'"
    grep -qx DONE "$work/$who.out" || fail "$who did not finish its game"
  done
  local sent received
  sent=$(line "$host" "SENT legs") received=$(line "$guest" "RECEIVED legs")
  [ -n "$sent" ] && [ "$sent" -gt 0 ] && [ "$sent" = "$received" ] ||
    fail "$host sent ${sent:-no} legs, $guest received ${received:-none}"
  sent=$(line "$guest" "SENT legs") received=$(line "$host" "RECEIVED legs")
  [ -n "$sent" ] && [ "$sent" -gt 0 ] && [ "$sent" = "$received" ] ||
    fail "$guest sent ${sent:-no} legs, $host received ${received:-none}"
  grep -qx "CHAT hello from the guest" "$work/$host.out" || fail "$host did not hear the guest's chat line"
  grep -qx "CHAT hello from the host" "$work/$guest.out" || fail "$guest did not hear the host's chat line"
  [ "$(line "$host" RESULT)" = Won ] || fail "$host: result '$(line "$host" RESULT)', not Won"
  [ "$(line "$guest" RESULT)" = Lost ] || fail "$guest: result '$(line "$guest" RESULT)', not Lost"
}

# A single network game by code: the host in home1 waits with the code the
# relay gives, the guest in home2 follows its invite link.
start_peer "$home1" codehost --club "$url1" --mode code --role host --name Anna
code=""
for _ in $(seq 150); do
  code=$(line codehost CODE)
  [ -n "$code" ] && break
  kill -0 "$pid_codehost" 2>/dev/null || break
  sleep 0.1
done
if [[ "$code" =~ ^[0-9]{16}$ ]]; then
  # The guest follows the invite link the host's copy makes of its code.
  invite=$(line codehost LINK)
  [[ "$invite" == "quarnel+http://$club_addr1:$club_port/play/$code" ]] || fail "the host's invite link is '$invite'"
  start_peer "$home2" codeguest --club "$url2" --mode code --role guest --name Boris --code "$invite"
  wait_peer codeguest
  wait_peer codehost
  check_game codehost codeguest
  [ "$(line codehost OPPONENT)" = Boris ] && [ "$(line codeguest OPPONENT)" = Anna ] ||
    fail "the copies did not learn each other's names"
else
  fail "the host of a game by code got no code ('$code'): $(cat "$work/codehost.out" "$work/codehost.err")"
fi

# A world tournament table: the host in home1 registers, publishes its table
# with the address the echo gives and waits at the relay; the guest in home2
# sits at the first table, tries the address for a few seconds and goes
# through the club when that fails.
start_peer "$home1" tablehost --club "$url1" --mode table --role host --name Home1
start_peer "$home2" tableguest --club "$url2" --mode table --role guest --name Home2
wait_peer tableguest
wait_peer tablehost
check_game tablehost tableguest
# home1 has no public address: the table goes out with the one the echo
# gives, which is where the guest tries first.
[ "$(line tablehost OUTSIDE)" = "$home1_addr" ] || fail "the echo gave the host '$(line tablehost OUTSIDE)'"
[ "$(line tableguest TABLE)" = "Home1 $home1_addr:5001" ] || fail "the guest sat at '$(line tableguest TABLE)'"
# The guest tried the table's address first: the club drops what it would
# have to forward, so the relay came only after the direct attempt's five
# seconds.
waited=$(line tableguest "CONNECTED after" | sed 's/ ms$//')
[ -n "$waited" ] && [ "$waited" -ge 4500 ] || fail "the guest went through the club after ${waited:-?} ms, before its direct attempt ended"
# The results are on the service: each player's rating is the one its copy
# reported after the game, the winner's above the start and the loser's
# below, one game each.
start_peer "$club" ratings --club "http://127.0.0.1:$club_port" --ratings
wait_peer ratings
host_rating=$(line tablehost RATING) guest_rating=$(line tableguest RATING)
[ -n "$host_rating" ] && [ "$host_rating" -gt 1000 ] || fail "the winner reported rating '${host_rating}'"
[ -n "$guest_rating" ] && [ "$guest_rating" -lt 1000 ] || fail "the loser reported rating '${guest_rating}'"
[ "$(line ratings "PLAYER Home1")" = "$host_rating 1" ] ||
  fail "the service holds Home1 at '$(line ratings "PLAYER Home1")', the copy reported $host_rating after 1 game"
[ "$(line ratings "PLAYER Home2")" = "$guest_rating 1" ] ||
  fail "the service holds Home2 at '$(line ratings "PLAYER Home2")', the copy reported $guest_rating after 1 game"

# What each copy saw, when something failed (or QUARNEL_E2E_VERBOSE=1).
if [ "$failures" -gt 0 ] || [ "${QUARNEL_E2E_VERBOSE:-0}" = 1 ]; then
  for f in "$work"/*.out; do
    echo "--- $(basename "$f" .out)"
    cat "$f"
  done
fi
if [ "$failures" -gt 0 ]; then
  echo "Two-network test: $failures failures" >&2
  exit 1
fi
echo "Two-network test passed: homes that cannot reach each other played a game by code and a tournament table through the club"
