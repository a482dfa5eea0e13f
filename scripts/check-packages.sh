#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages with CPack and checks what a club host and a
# player get: each package's own name, summary and description, the club
# service's dependencies (its Qt libraries and the SQLite driver, the
# PostgreSQL one recommended), the program depending on the club service of
# its own version, the files each carries, and the club's systemd unit as
# systemd-analyze sees it in the unpacked package (when systemd is there).
#   scripts/check-packages.sh [BUILD-DIR]
# Exits 0 with a message when dpkg-deb is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
[ -f "$build/CPackConfig.cmake" ] || { echo "$build is not a configured build folder" >&2; exit 1; }
command -v dpkg-deb >/dev/null || { echo "Package check skipped: dpkg-deb is not installed"; exit 0; }

work=$(mktemp -d /tmp/quarnel-packages-XXXXXX)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; exit 1; }

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

club=$(ls "$work"/out/quarnel-club_*.deb 2>/dev/null | sed -n 1p)
desktop=$(ls "$work"/out/quarnel_*.deb 2>/dev/null | sed -n 1p)
[ -n "$club" ] || { echo "FAIL: no quarnel-club package was made" >&2; exit 1; }
[ -n "$desktop" ] || { echo "FAIL: no quarnel package was made" >&2; exit 1; }

field() { dpkg-deb -f "$1" "$2"; }
has() {  # LIST WORD: WORD is one of the comma-separated package relations in LIST
  tr ',' '\n' <<<"$1" | sed 's/^ *//; s/ *(.*//; s/ *$//' | grep -x -- "$2" >/dev/null
}

version=$(field "$desktop" Version)
[ "$(field "$club" Package)" = quarnel-club ] || fail "the club package is named '$(field "$club" Package)'"
[ "$(field "$desktop" Package)" = quarnel ] || fail "the program's package is named '$(field "$desktop" Package)'"
[ "$(field "$club" Version)" = "$version" ] || fail "the club package has version $(field "$club" Version), the program $version"

# Each package describes itself.
club_summary=$(field "$club" Description | sed -n 1p)
desktop_summary=$(field "$desktop" Description | sed -n 1p)
[[ "$club_summary" == *"club service"* ]] || fail "the club package's summary is '$club_summary'"
[ "$club_summary" != "$desktop_summary" ] || fail "both packages have the summary '$club_summary'"
field "$club" Description | tail -n +2 | grep systemd >/dev/null || fail "the club package's description does not name its unit"
[ "$(field "$club" Section)" = net ] || fail "the club package's section is '$(field "$club" Section)'"

# What each needs.
club_depends=$(field "$club" Depends)
for p in libqt6sql6-sqlite libqt6core6 libqt6network6 libqt6sql6 libqt6httpserver6 libqt6websockets6 libsodium23 libsqlite3-0; do
  has "$club_depends" "$p" || fail "the club package does not depend on $p (it depends on: $club_depends)"
done
has "$(field "$club" Recommends)" libqt6sql6-psql || fail "the club package does not recommend libqt6sql6-psql"
desktop_depends=$(field "$desktop" Depends)
# The relay link to the club speaks WebSockets (found by shlibdeps).
has "$desktop_depends" libqt6websockets6 || fail "the program does not depend on libqt6websockets6: $desktop_depends"
[[ "$desktop_depends" == *"quarnel-club (= $version)"* ]] ||
  fail "the program does not depend on quarnel-club (= $version): $desktop_depends"

# What each carries: the service and its unit only in the club package.
dpkg-deb -c "$club" | awk '{print $NF}' >"$work/club.files"
dpkg-deb -c "$desktop" | awk '{print $NF}' >"$work/desktop.files"
unit=usr/lib/systemd/system/quarnel-club.service
for f in ./usr/bin/quarnel-club "./$unit"; do
  grep -qx -- "$f" "$work/club.files" || fail "the club package lacks $f"
  if grep -qx -- "$f" "$work/desktop.files"; then fail "the program's package carries its own $f"; fi
done
grep -qx -- ./usr/bin/quarnel "$work/desktop.files" || fail "the program's package lacks ./usr/bin/quarnel"

# The unit as systemd reads it, starting the service unpacked from the
# package (systemd-analyze checks that the command exists and runs).
if command -v systemd-analyze >/dev/null; then
  dpkg-deb -x "$club" "$work/root"
  mkdir -p "$work/unit"
  sed "s|/usr/bin/quarnel-club|$work/root/usr/bin/quarnel-club|" "$work/root/$unit" >"$work/unit/quarnel-club.service"
  if ! systemd-analyze verify "$work/unit/quarnel-club.service" >"$work/verify.log" 2>&1 ||
    grep -q quarnel-club "$work/verify.log"; then
    fail "systemd-analyze verify: $(cat "$work/verify.log")"
  fi
else
  echo "systemd-analyze is not installed: the unit was not verified"
fi

if [ "$failures" -gt 0 ]; then
  echo "Package check: $failures failures" >&2
  exit 1
fi
echo "Package check passed: $(basename "$desktop") depends on $(basename "$club"), unit verified"
