#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two real program windows in two homes that cannot reach each other, the
# club in a third network (the same three network namespaces as
# scripts/netns-relay-e2e.sh). Each home runs its own X server (Xvfb) and
# the program started with --club naming the club. The host opens a game by
# code through the welcome dialog and copies its invite link; the guest's
# running copy gets the link through `quarnel LINK` (handed over on the
# per-user socket), asks, and joins with the code filled in. A leg goes each
# way, dragged on the board with xdotool and checked on the other window's
# board by its pixels. Screenshots are kept in BUILD-DIR/netns-windows/.
#   scripts/netns-windows-e2e.sh [BUILD-DIR]
# Needs root, `ip netns`, Xvfb, xdotool, ImageMagick's import and python3's
# tkinter (to read the clipboard); exits 0 with a message where one is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
service="$build/bin/quarnel-club"
program="$build/bin/quarnel"
for f in "$service" "$program"; do
  [ -x "$f" ] || { echo "$f is missing" >&2; exit 1; }
done
skip() { echo "Two-network windows test skipped: $*"; exit 0; }
command -v ip >/dev/null || skip "the ip command is missing (package iproute2)"
command -v Xvfb >/dev/null || skip "Xvfb is not installed (package xvfb)"
command -v xdotool >/dev/null || skip "xdotool is not installed"
command -v import >/dev/null || skip "ImageMagick's import is not installed (package imagemagick)"
command -v convert >/dev/null || skip "ImageMagick's convert is not installed (package imagemagick)"
python3 -c 'import tkinter' 2>/dev/null || skip "python3's tkinter is missing (package python3-tk)"
[ "$(id -u)" -eq 0 ] || skip "network namespaces need root (run ./test.sh as root)"

tag="qw$$"
club="$tag-club" home1="$tag-home1" home2="$tag-home2" probe="$tag-probe"
if ! { ip netns add "$probe" && ip netns exec "$probe" ip link set lo up &&
  ip -n "$probe" link add name a type veth peer name b; } 2>/dev/null; then
  ip netns del "$probe" 2>/dev/null || true
  skip "this machine does not allow network namespaces with veth pairs"
fi
ip netns del "$probe"

shots="$build/netns-windows"
rm -rf "$shots"
mkdir -p "$shots"
work=$(mktemp -d /tmp/quarnel-windows-XXXXXX)
pids=()
namespaces=()
cleanup() {
  set +e
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null; done
  for n in "${namespaces[@]}"; do ip netns del "$n" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

. scripts/netns-homes.sh
# spawn LOG NAMESPACE COMMAND...: in the background, its pid kept for the
# clean-up (the subshell becomes the command itself).
spawn() {
  local log="$1" n="$2"
  shift 2
  (exec ip netns exec "$n" "$@" >"$log" 2>&1) &
  pids+=($!)
}
make_homes 10.242

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# The whole script ends with what was seen, at the first failure that
# leaves nothing more to try.
finish() {
  if [ "$failures" -gt 0 ]; then
    for f in "$work"/*.log; do
      [ -f "$f" ] && { echo "--- $(basename "$f")"; tail -n 20 "$f"; }
    done
    echo "Two-network windows test: $failures failures (screenshots in $shots)" >&2
    exit 1
  fi
}
# wait_for SECONDS COMMAND...: polls COMMAND every tenth of a second.
wait_for() {
  local tenths=$(($1 * 10))
  shift
  for _ in $(seq "$tenths"); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

club_port=8080
spawn "$work/club.log" "$club" "$service" --address 0.0.0.0 --port "$club_port" --rate-limit 0 \
  --database "$work/club.db" --public-url "http://$club_addr1:$club_port"
wait_for 10 grep -q listening "$work/club.log" || { fail "the club service did not start"; finish; }

# home N: its display, its program's environment.
display() { echo ":$((70 + $1))"; }
ns() { [ "$1" = 1 ] && echo "$home1" || echo "$home2"; }
# Both players type the same club address; home2 reaches it through its
# own link to the club.
url() { echo "http://$club_addr1:$club_port"; }
run_in() {  # HOME COMMAND...: in the home's namespace, on its display, as its player
  local h="$1"
  shift
  in_ns "$(ns "$h")" env DISPLAY="$(display "$h")" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/run$h" \
    HOME="$work/home$h" QUARNEL_LOCAL_CLUB_PORT=0 "$@"
}
x() { local h="$1"; shift; run_in "$h" xdotool "$@"; }
shot() { run_in "$1" import -window root "$shots/$2.png"; }
# pixel HOME X Y: the colour at a screen point, as "r,g,b".
pixel() {
  run_in "$1" import -window root -crop "1x1+$2+$3" -depth 8 txt:- | sed -n '2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'
}
clipboard() { run_in "$1" python3 -c 'import tkinter; r = tkinter.Tk(); r.withdraw(); print(r.clipboard_get())'; }

for h in 1 2; do
  mkdir -p "$work/run$h" "$work/home$h" "$work/data$h"
  chmod 700 "$work/run$h"
  spawn "$work/xvfb$h.log" "$(ns "$h")" Xvfb "$(display "$h")" -screen 0 1280x1024x24 -nolisten tcp
done
for h in 1 2; do
  wait_for 10 run_in "$h" xdotool getmouselocation || { fail "the X server of home$h did not start"; finish; }
  spawn "$work/program$h.log" "$(ns "$h")" env DISPLAY="$(display "$h")" QT_QPA_PLATFORM=xcb \
    XDG_RUNTIME_DIR="$work/run$h" HOME="$work/home$h" QUARNEL_LOCAL_CLUB_PORT=0 \
    "$program" --data "$work/data$h" --club "$(url "$h")"
done
# named HOME PATTERN: the shown windows whose name matches, the biggest
# first (the toolkit keeps small helper windows of the same name).
named() {
  local w
  for w in $(x "$1" search --onlyvisible --name "$2" 2>/dev/null); do
    eval "$(x "$1" getwindowgeometry --shell "$w" 2>/dev/null)" || continue
    [ "${WIDTH:-0}" -gt 100 ] && x "$1" getwindowname "$w" >/dev/null 2>&1 &&
      echo "$((WIDTH * HEIGHT)) $w"
  done | sort -rn | cut -d' ' -f2
}
window() { named "$1" '^Quarnel$' | head -n 1; }
shows() { [ -n "$(named "$1" "$2")" ]; }  # HOME PATTERN
for h in 1 2; do
  wait_for 20 shows "$h" '^Quarnel$' || { fail "home$h: the program's window did not show"; finish; }
done
sleep 1
for h in 1 2; do
  w=$(window "$h")
  x "$h" windowmove "$w" 0 0 || true
  # The splash ends on a click; the room shows.
  x "$h" mousemove 450 400 click 1
done
sleep 1
shot 1 host-room
shot 2 guest-room

# The host: the network game's computer in the room, the name, the port, Ok.
x 1 mousemove 280 320 click 1
wait_for 10 shows 1 '^Welcome' || { fail "the host's welcome dialog did not open"; finish; }
dialog=$(named 1 '^Welcome' | head -n 1)
eval "$(x 1 getwindowgeometry --shell "$dialog")"
dx=$X dy=$Y
x 1 type --delay 20 "Anna"
x 1 mousemove $((dx + 437)) $((dy + 85)) click 1
x 1 key ctrl+a
x 1 type --delay 20 "5001"
x 1 key Return
# The relay gives the code; its line offers the link, which goes to the
# clipboard.
invite=""
for _ in $(seq 100); do
  x 1 mousemove $((dx + 312)) $((dy + 257)) click 1
  invite=$(clipboard 1 2>/dev/null || true)
  [[ "$invite" =~ ^quarnel\+http://[0-9.]+:$club_port/play/[0-9]{16}$ ]] && break
  sleep 0.2
done
shot 1 host-waiting
[[ "$invite" =~ /play/[0-9]{16}$ ]] || { fail "the host offered no invite link ('$invite')"; finish; }
echo "invite link: $invite"

# The guest: `quarnel LINK` hands the link to the copy that runs and ends.
if ! run_in 2 timeout 20 "$program" --data "$work/data2" "$invite" >"$work/handover.log" 2>&1; then
  fail "quarnel LINK did not hand the link over"
  finish
fi
# The running copy asks; Return answers its default, Yes.
two_windows() { [ -n "$(named 2 '^Quarnel$' | sed -n 2p)" ]; }
wait_for 10 two_windows || true
sleep 1
shot 2 guest-asked
x 2 key Return
wait_for 10 shows 2 '^Welcome' || { fail "the guest's join did not open"; finish; }
shot 2 guest-join
x 2 type --delay 20 "Boris"
x 2 key Return
# Both windows leave the room for the board once they met.
met() { ! shows "$1" '^Welcome'; }
wait_for 30 met 1 || fail "the host did not meet the guest"
wait_for 30 met 2 || fail "the guest did not meet the host"
sleep 1
shot 1 host-game
shot 2 guest-game
finish

# A leg each way on the default board, the window at the screen's corner:
# cell (row, col) of the twelve-wide grid (the playing rows and columns are
# 3 to 10) has its top left at the board's origin plus (col-3, row-3) cells.
board_x=${QUARNEL_E2E_BOARD_X:-290} board_y=${QUARNEL_E2E_BOARD_Y:-110} cell=${QUARNEL_E2E_CELL:-40}
centre() { echo "$((board_x + ($3 - 3) * cell + cell / 2)) $((board_y + ($2 - 3) * cell + cell / 2))"; }
drag() {  # HOME FROM-ROW FROM-COL TO-ROW TO-COL
  local from to
  from=$(centre "$1" "$2" "$3") to=$(centre "$1" "$4" "$5")
  # shellcheck disable=SC2086
  x "$1" mousemove $from mousedown 1 sleep 0.2 mousemove $to sleep 0.2 mouseup 1
}
changed() { [ "$(pixel "$1" $(centre "$1" "$2" "$3"))" != "$4" ]; }  # HOME ROW COL BEFORE
# The host moves first; each board shows the other's leg turned by half a
# turn (row and column become 13 minus themselves).
before_to=$(pixel 2 $(centre 2 6 9)) before_from=$(pixel 2 $(centre 2 5 10))
[ -n "$before_to" ] && [ -n "$before_from" ] || { fail "the guest's board cannot be read"; finish; }
drag 1 8 3 7 4
wait_for 10 changed 2 6 9 "$before_to" || fail "the host's leg did not show on the guest's board"
changed 2 5 10 "$before_from" || fail "the guest's board still shows the host's man where it was"
shot 1 host-after-own-leg
shot 2 guest-after-host-leg
before_to=$(pixel 1 $(centre 1 6 7)) before_from=$(pixel 1 $(centre 1 5 8))
drag 2 8 5 7 6
wait_for 10 changed 1 6 7 "$before_to" || fail "the guest's leg did not show on the host's board"
changed 1 5 8 "$before_from" || fail "the host's board still shows the guest's man where it was"
shot 2 guest-after-own-leg
shot 1 host-after-guest-leg
finish
echo "Two-network windows test passed: two windows in homes that cannot reach each other met by an invite link through the club and played a leg each way"
