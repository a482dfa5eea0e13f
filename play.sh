#!/usr/bin/env bash
# Installs what is missing, builds what the program needs (not the tests and
# benchmarks) and starts it. Arguments go to the program (--help, --data DIR).
# When nothing answers on the program's built-in club address, a local club
# service is started there for the run, its database in the player's data
# folder, and stopped when the program ends.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
quarnel_install_missing
QUARNEL_BUILD_TARGETS=quarnel_program quarnel_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The player's data folder as the program finds it: --data DIR (relative to
# this folder, where the program starts), or the desktop's data location.
home="${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}"
case "${XDG_DATA_HOME:-}" in
  /*) data="$XDG_DATA_HOME/Quarnel" ;;
  *) data="$home/.local/share/Quarnel" ;;
esac
club=1
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    --data | -data) data="${args[i + 1]:-}" ;;
    --data=* | -data=*) data="${args[i]#*=}" ;;
    -h | -\? | --help | -help | -v | --version | -version) club=0 ;;
  esac
done
[ -n "$data" ] || club=0
case "$data" in
  /*) ;;
  *) data="$PWD/$data" ;;
esac

club_pid=""
if [ "$club" = 1 ]; then
  club_pid=$(scripts/club-service.sh start "$data") ||
    echo "The program starts without the local club service." >&2
fi
if [ -n "$club_pid" ]; then
  trap 'scripts/club-service.sh stop "$data"' EXIT
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
fi
status=0
build/bin/quarnel "$@" || status=$?
exit "$status"
