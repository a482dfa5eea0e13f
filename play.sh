#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds what the program needs (not the tests and
# benchmarks) and starts it. Arguments go to the program (--help, --data DIR).
# The program starts the local club service itself when it needs one.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
quarnel_install_missing
QUARNEL_BUILD_TARGETS=quarnel_program quarnel_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo

exec build/bin/quarnel "$@"
