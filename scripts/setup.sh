# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by play.sh and test.sh: installs the Debian packages the build
# needs (only those missing, so a re-run does nothing) and builds.
set -euo pipefail

# Compiler cache shared by every clone of the project on this machine: paths
# below the clone's root are cached relative to it.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

QUARNEL_PACKAGES=(
  cmake ninja-build g++ pkg-config ccache clang-format
  libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-httpserver-dev qt6-websockets-dev qt6-svg-dev
  libqt6sql6-sqlite libqt6sql6-psql libsodium-dev libsqlite3-dev postgresql wrk curl
  espeak-ng sox fonts-comic-neue fonts-liberation fonts-dejavu-core famfamfam-flag-png
  desktop-file-utils appstream dpkg-dev file
)

# Wanted by ./test.sh only, for the fuzz targets (clang and its libFuzzer
# runtime), the club service's two-instance test (haproxy) and the browser
# test of the club's web pages (chromium) and the two windows in two
# networks (xvfb, xdotool, imagemagick, python3-tk for the clipboard);
# everything else works without them.
QUARNEL_OPTIONAL_PACKAGES=(clang libclang-rt-14-dev haproxy chromium xvfb xdotool imagemagick python3-tk)

# quarnel_install_missing [PACKAGE...]: installs those of the packages (by
# default QUARNEL_PACKAGES) that are missing.
quarnel_install_missing() {
  local wanted=("${QUARNEL_PACKAGES[@]}")
  [ $# -gt 0 ] && wanted=("$@")
  local missing=()
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Tries to install the optional packages; a failure is reported, not fatal.
quarnel_install_optional() {
  quarnel_install_missing "${QUARNEL_OPTIONAL_PACKAGES[@]}" ||
    echo "Could not install ${QUARNEL_OPTIONAL_PACKAGES[*]}: the steps that need them are skipped."
}

# quarnel_build DIR [cmake options...]: configure once, then build incrementally:
# everything, or only the targets named in QUARNEL_BUILD_TARGETS.
quarnel_build() {
  local dir="$1"; shift
  if [ ! -f "$dir/build.ninja" ]; then
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@"
  fi
  local targets=()
  for t in ${QUARNEL_BUILD_TARGETS:-}; do targets+=(--target "$t"); done
  cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
}
