#!/usr/bin/env bash
# Installs what is missing, builds Quarnel and starts it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
quarnel_install_missing
quarnel_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ -x build/bin/quarnel ]; then
  exec build/bin/quarnel "$@"
fi
# Until the desktop program exists, the command-line tool is what there is.
exec build/bin/quarnel-cli help
