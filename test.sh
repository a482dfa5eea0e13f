#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, checks the formatting of the sources, builds
# Quarnel twice (optimised, and with the address and undefined-behaviour
# sanitizers) and runs every test in both, then runs each fuzz target for a
# short while (when clang is there). Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
quarnel_install_missing
quarnel_install_optional

scripts/check-format.sh

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

# The club service's tests also run against a throwaway PostgreSQL server
# when this machine has one; without it they say they were skipped.
pg_dir=$(mktemp -d /tmp/quarnel-pg-XXXXXX)
if QUARNEL_TEST_POSTGRES=$(scripts/pg-throwaway.sh start "$pg_dir"); then
  export QUARNEL_TEST_POSTGRES
  trap 'scripts/pg-throwaway.sh stop "$pg_dir"' EXIT
else
  echo "No throwaway PostgreSQL server: the club service's PostgreSQL tests will be skipped."
  rm -rf "$pg_dir"
fi

quarnel_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build --output-on-failure -j "$jobs"
# Two club service instances behind haproxy on a PostgreSQL of their own, one
# killed half-way (skipped with a message without haproxy or PostgreSQL).
scripts/club-two-instances.sh build
# Two copies in two network namespaces that cannot reach each other play
# through the club's relay (as root where namespaces are allowed; skipped
# with a message elsewhere).
scripts/netns-relay-e2e.sh build
# Two real program windows under Xvfb in the same two homes, each with
# --club naming the club: a game by code, joined by its invite link through
# `quarnel LINK`, a leg each way checked on the other's board (screenshots
# in build/netns-windows; skipped with a message where something is missing).
scripts/netns-windows-e2e.sh build
# The club's web pages in Debian's chromium, headless: every page in four
# languages through the DOM, no console message, every internal link,
# screenshots in build/web-pages (skipped with a message without chromium).
scripts/web-pages-chromium.sh build
# The Debian packages CPack makes: each one's fields, files and the club's
# systemd unit.
scripts/check-packages.sh build

quarnel_build build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQUARNEL_SANITIZE=ON
# The leak checker's scan of dynamic thread-local storage misreads glibc's
# layout now and then (depending on where a plugin's TLS lands) and crashes
# after the tests passed; it is left out of the scan.
ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

# Each target for QUARNEL_FUZZ_SECONDS (default 20); skipped without clang.
scripts/run-fuzz.sh "${QUARNEL_FUZZ_SECONDS:-20}"
