#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Tunes the master level's evaluation by self-play, one weight at a time:
# the current weights play each changed weight (up and down by a step) over
# GAMES games of the three-move openings at MS milliseconds a turn, and a
# change that scores at least KEEP percent is kept. Every match line is
# appended to tools/openings/tuning.txt, the record of what was tried.
# MS is processor time of the searching thread, so that other work on the
# machine changes nothing but how long the tuning takes; JOBS games (default:
# one per processor) run at once, at the lowest priority.
#
#   [JOBS=N] tools/openings/tune.sh [CLI] [MS] [GAMES] [KEEP] [WEIGHT...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cli="${1:-$here/../../build/bin/quarnel-cli}"
ms="${2:-50}"
games="${3:-60}"
keep="${4:-55}"
shift $(( $# < 4 ? $# : 4 ))
weights=("$@")
[ ${#weights[@]} -eq 0 ] && weights=(king tradeDown backRank runaway tempo mobility centre kingCentre doubleCorner chase)
log="$here/tuning.txt"
jobs="${JOBS:-$(nproc)}"
current=""  # changes kept so far, as name=value pairs

value_of() {  # the current value of weight $1
  local all
  all="$(printf '%s' "$current" | tr ',' '\n' | grep "^$1=" | tail -1 | cut -d= -f2)"
  if [ -n "$all" ]; then echo "$all"; return; fi
  case "$1" in
    man) echo 100 ;; king) echo 135 ;; tradeDown) echo 60 ;; backRank) echo 7 ;; runaway) echo 45 ;;
    tempo) echo 2 ;; mobility) echo 3 ;; centre) echo 4 ;; kingCentre) echo 8 ;; doubleCorner) echo 25 ;; chase) echo 3 ;;
  esac
}

for w in "${weights[@]}"; do
  base="$(value_of "$w")"
  step=$(( base / 4 > 1 ? base / 4 : 1 ))
  for v in $(( base + step )) $(( base - step )); do
    trial="${current:+$current,}$w=$v"
    line="$(nice -n 19 "$cli" match "timed:$ms:$trial" "timed:$ms:${current:-man=100}" --games "$games" --cpu --jobs "$jobs" | tail -1)"
    echo "$(date -u +%F) $ms ms of processor time, $games games: $line" | tee -a "$log"
    score="$(printf '%s' "$line" | sed -n 's/.*score \([0-9.]*\) %.*/\1/p')"
    if awk -v s="$score" -v k="$keep" 'BEGIN { exit !(s >= k) }'; then
      current="$trial"
      echo "kept $w=$v" | tee -a "$log"
      break
    fi
  done
done
echo "weights: ${current:-unchanged}" | tee -a "$log"
