#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The club's web pages in a real browser: starts the club service of BUILD_DIR
# with its pages on a port of their own and a temporary club seeded through
# its own forms (members, World Top Ten entries, a tournament player with an
# open table), gives some of them hostile nicks, cities and words, then runs
# Debian's chromium headless against every page in the four languages. It
# checks each page's text through the DOM, that no script element and no
# console message appear, that every internal link answers 200, and keeps
# screenshots at 1280 and 375 pixels wide in BUILD_DIR/web-pages/. Without
# chromium it says it skipped and succeeds.
#   scripts/web-pages-chromium.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
service="$build/bin/quarnel-club"
[ -x "$service" ] || { echo "$service is missing: build it first" >&2; exit 1; }
browser=$(command -v chromium || true)
if [ -z "$browser" ]; then
  echo "web-pages-chromium: skipped (chromium is not installed: apt-get install chromium)"
  exit 0
fi
command -v curl >/dev/null || { echo "curl is needed" >&2; exit 1; }
command -v python3 >/dev/null || { echo "python3 is needed" >&2; exit 1; }

out="$build/web-pages"
rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d /tmp/quarnel-web-XXXXXX)
pid=""
cleanup() {
  set +e
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

QT_LOGGING_RULES="quarnel.club.request.info=false;quarnel.club.web.info=false" "$service" --port 0 --web-port 0 \
  --rate-limit 0 --database "$work/club.db" --club-name "Omsk Draughts Club" \
  --club-description "Friendly English draughts every evening." >"$work/service.out" 2>&1 &
pid=$!
for _ in $(seq 300); do
  grep -q "web pages on" "$work/service.out" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
club_port=$(sed -n 's/.*listening on http:\/\/127\.0\.0\.1:\([0-9]*\),.*/\1/p' "$work/service.out")
web_port=$(sed -n 's/.*web pages on http:\/\/127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/service.out")
[ -n "$club_port" ] && [ -n "$web_port" ] || { cat "$work/service.out" >&2; exit 1; }
club="http://127.0.0.1:$club_port"
web="http://127.0.0.1:$web_port"

# --- the club, through its own forms ------------------------------------------
key=KKKKKKKKKKKKKKKKKKKKKKKKKKKKKK
for nick in Anna Boris Clara Dmitri Elena Fedor Galina; do
  curl -sf -o /dev/null -d "nick=$nick&pw=secret12&city=Omsk&country1=Russia&country2=1-001&sex=W&email=$nick@private.example&dater=01.02.2024&R01=x&R02=x&R03=x&R04=0&R05=0&R06=0" "$club/account"
done
for k in 1 2 3 4 5; do
  curl -sf -o /dev/null -d "gid=23&nick=Passport$k&city=Berlin&country=1-016&score=$((k * 2))&R7=M&R8=4.0&R9=%23&R10=%23*" "$club/records"
  curl -sf -o /dev/null -d "gid=323&nick=Anna&city=Omsk&country=Russia&score=$k&R7=W&R8=4.0&R9=%23&R10=%23*" "$club/records"
done
curl -sf -o /dev/null -d "pid=23&nick=Tourist&country=1-015&city=Paris&sex=M&email=t@hidden.example&keyx=$key&date1=01.02.2024&rating=1000&sessions=0&date2=00.00.0000&R13=0&R14=0&R15=%23*" "$club/stats"
curl -sf -o /dev/null -d "vid=23&nick=Tourist&rating=1000&ip=203.0.113.77&port=5000&keyx=$key&R1=0&R2=0&R3=%23*" "$club/stats"
# Hostile texts, as an import or an older service might have stored them.
python3 - "$work/club.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1], timeout=10)
hostile = "<script>alert(1)</script>"
db.execute("UPDATE members SET nick = ?, nick_key = ?, city = ? WHERE nick = 'Boris'",
           (hostile, hostile, '"><img src=x onerror=alert(2)>'))
db.execute("UPDATE members SET rating = 1500 + id * 10 WHERE 1")
db.execute("UPDATE members SET info = ? WHERE nick = 'Anna'",
           ("Anna~Petrova~I like <b>kings</b> & long captures~+7 000~anna@hidden.example~#~#~#~#~#~#~#~#~#",))
db.execute("UPDATE records SET nick = ? WHERE nick = 'Passport2'", ("<svg onload=alert(3)>",))
db.execute("UPDATE tour_players SET nick = ?, nick_key = ? WHERE nick = 'Tourist'", ("Tour<i>ist", "tour<i>ist"))
db.execute("UPDATE tour_tables SET nick = ?, nick_key = ? WHERE nick = 'Tourist'", ("Tour<i>ist", "tour<i>ist"))
db.commit()
PY

# --- the browser ----------------------------------------------------------------
# One headless run: the DOM (or a screenshot) and everything the browser logs.
# Each run takes a few seconds of waiting, so four go at once, each with a
# profile of its own.
browse() {  # NAME URL [WIDTH: a screenshot that wide]
  local name="$1" url="$2" width="${3:-}"
  local args=(--headless --no-sandbox --disable-gpu --no-first-run --no-default-browser-check
              --user-data-dir="$work/profile-$name" --enable-logging=stderr --v=0 --lang=en-US)
  if [ -n "$width" ]; then
    timeout 90 "$browser" "${args[@]}" --hide-scrollbars --window-size="$width,1600" \
      --screenshot="$out/$name.png" "$url" >/dev/null 2>"$out/$name.log" || echo "chromium failed" >>"$out/$name.log"
  else
    timeout 90 "$browser" "${args[@]}" --dump-dom "$url" >"$out/$name.html" 2>"$out/$name.log" ||
      echo "chromium failed" >>"$out/$name.log"
  fi
}
export -f browse
export browser work out

# The words each page must show in each language.
declare -A words=(
  [home.en]="How to join|Members|Tables open now|Omsk Draughts Club|Friendly English draughts every evening."
  [home.ru]="Как вступить|Участники|Открытых столов"
  [home.de]="So treten Sie bei|Mitglieder|Offene Tische"
  [home.fr]="Comment rejoindre|Membres|Tables ouvertes"
  [top.en]="Club Top 10|Anna|Rating"
  [top.ru]="Топ 10 клуба|Рейтинг"
  [top.de]="Club-Top-10|Wertung"
  [top.fr]="Top 10 du club|Classement"
  [world.en]="World Top Ten|Desktop players|Club members|Passport5|Germany"
  [world.ru]="Мировая десятка|Участники клуба|Германия"
  [world.de]="Welt-Top-Ten|Clubmitglieder"
  [world.fr]="Top Ten mondial|Membres du club"
  [tournament.en]="World online tournament|Open tables|quarnel+http://127.0.0.1:$club_port/table/Tour%3Ci%3Eist"
  [tournament.ru]="Мировой онлайн-турнир|Открытые столы"
  [tournament.de]="Welt-Online-Turnier|Offene Tische"
  [tournament.fr]="Tournoi mondial en ligne|Tables ouvertes"
  [anna.en]="Anna Petrova|I like &lt;b&gt;kings&lt;/b&gt; &amp; long captures|Best entries in the World Top Ten"
  [anna.ru]="Anna Petrova|Лучшие записи в мировой десятке"
  [anna.de]="Beste Einträge in der Welt-Top-Ten"
  [anna.fr]="Meilleures entrées du Top Ten mondial"
)
declare -A paths=([home]=/ [top]=/top [world]=/world [tournament]=/tournament [anna]=/player/Anna)
hostile_path="/player/%3Cscript%3Ealert%281%29%3C%2Fscript%3E"

jobs="$work/jobs"
: >"$jobs"
for page in home top world tournament anna; do
  for lang in en ru de fr; do
    echo "$page.$lang $web${paths[$page]}?lang=$lang" >>"$jobs"
  done
  echo "$page.1280 $web${paths[$page]} 1280" >>"$jobs"
  echo "$page.375 $web${paths[$page]}?lang=ru 375" >>"$jobs"
done
echo "hostile $web$hostile_path" >>"$jobs"
echo "hostile.375 $web$hostile_path 375" >>"$jobs"
echo "missing $web/no/such/page" >>"$jobs"
xargs -P 4 -L 1 bash -c 'browse "$@"' _ <"$jobs"

# No console message at all (a refused resource, a policy violation, a
# script error would each write one), and every run finished.
while read -r name _; do
  log="$out/$name.log"
  if grep -E ':CONSOLE\(|Refused to|Uncaught|Failed to load resource|chromium failed' "$log" >/dev/null; then
    fail "$name: $(grep -E ':CONSOLE\(|Refused to|Uncaught|Failed to load|chromium failed' "$log" | head -3)"
  fi
  case "$name" in
    *.1280 | *.375) [ -s "$out/$name.png" ] || fail "$name: no screenshot" ;;
  esac
done <"$jobs"

for page in home top world tournament anna; do
  for lang in en ru de fr; do
    name="$page.$lang"
    IFS='|' read -ra expected <<<"${words[$name]}"
    for text in "${expected[@]}"; do
      grep -qF -- "$text" "$out/$name.html" || fail "$name: the page does not show \"$text\""
    done
    grep -qF "<html lang=\"$lang\"" "$out/$name.html" || fail "$name: not in $lang"
    if grep -qi "<script" "$out/$name.html"; then fail "$name: a script element in the DOM"; fi
    for secret in private.example hidden.example 203.0.113.77 "+7 000" "\$argon2"; do
      if grep -qF -- "$secret" "$out/$name.html"; then fail "$name: shows $secret"; fi
    done
  done
done

# The hostile member: its nick is text in the lists and on its own page (the
# DOM writes a text's quotes as they are, its angle brackets escaped).
grep -qF "&lt;script&gt;alert(1)&lt;/script&gt;" "$out/top.en.html" || fail "top: the hostile nick is not shown as text"
grep -qF "href=\"$hostile_path?lang=en\"" "$out/top.en.html" || fail "top: no escaped link to the hostile member"
grep -qF "&lt;script&gt;alert(1)&lt;/script&gt;" "$out/hostile.html" || fail "hostile: the nick is not shown as text"
grep -qF '"&gt;&lt;img src=x onerror=alert(2)&gt;' "$out/hostile.html" || fail "hostile: the city is not text"
grep -qF "&lt;svg onload=alert(3)&gt;" "$out/world.en.html" || fail "world: the hostile nick is not text"
grep -qF "Tour&lt;i&gt;ist" "$out/tournament.en.html" || fail "tournament: the hostile nick is not text"
if grep -qi '<script\|<svg\|<img src="x"\|<i>' "$out/hostile.html" "$out/world.en.html" "$out/tournament.en.html"; then
  fail "an element made of a member's text"
fi
grep -qF "Page not found" "$out/missing.html" || fail "missing: not the club's own 404 page"

# --- every internal link of every page answers ----------------------------------
# (The missing page's own language links lead to the same missing page.)
links=$(cat $(ls "$out"/*.html | grep -v missing.html) | grep -oE '(href|src)="/[^"]*"' |
  sed -E 's/^(href|src)="//; s/"$//; s/&amp;/\&/g' | sort -u)
count=0
for link in $links; do
  count=$((count + 1))
  status=$(curl -s -o /dev/null -w '%{http_code}' "$web$link")
  [ "$status" = 200 ] || fail "link $link answers $status"
done
[ "$count" -ge 20 ] || fail "only $count internal links found"

if [ "$failures" -gt 0 ]; then
  echo "web-pages-chromium: $failures failure(s); the pages and logs are in $out" >&2
  exit 1
fi
echo "web-pages-chromium: every page in four languages, $count internal links, screenshots in $out"
