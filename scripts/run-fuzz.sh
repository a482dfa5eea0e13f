#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang and libFuzzer in build-fuzz/ and runs
# each for a bounded time, starting from the seed corpus that the program's
# own writers made. Exits non-zero when a target crashes or breaks one of its
# checks; the input that did it is kept in build-fuzz/crashes/.
#   scripts/run-fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
# Default 20 seconds; QUARNEL_FUZZ_ARGS adds libFuzzer options (e.g. -jobs=2).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-20}"
[ $# -gt 0 ] && shift
dir=build-fuzz

if ! command -v clang++ >/dev/null; then
  echo "Fuzzing skipped: clang++ is not installed (apt-get install clang libclang-rt-14-dev)."
  exit 0
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
  'extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }' >"$probe/probe.cpp"
if ! clang++ -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
  echo "Fuzzing skipped: clang++ cannot link libFuzzer (apt-get install libclang-rt-14-dev)."
  exit 0
fi

if [ ! -f "$dir/build.ninja" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S fuzz -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}"
fi
cmake --build "$dir" -j "$(nproc)"

targets=("$@")
[ ${#targets[@]} -eq 0 ] && mapfile -t targets < <(grep -v '^$' "$dir/targets.txt")

mkdir -p "$dir/crashes"
for t in "${targets[@]}"; do
  # The working corpus grows from run to run; the seeds are never changed.
  corpus="$dir/corpus/$t"
  mkdir -p "$corpus"
  echo "== fuzzing $t for ${seconds}s"
  # shellcheck disable=SC2086
  if ! "$dir/$t" "$corpus" "$dir/seeds/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$dir/crashes/$t-" ${QUARNEL_FUZZ_ARGS:-} >"$dir/$t.log" 2>&1; then
    tail -n 60 "$dir/$t.log"
    echo "FUZZ FAILURE in $t: the input is in $dir/crashes/ (reproduce: $dir/$t $dir/crashes/$t-...)"
    exit 1
  fi
  grep -E "^stat::number_of_executed_units|^stat::new_units_added" "$dir/$t.log" | tr '\n' ' '
  echo
done
