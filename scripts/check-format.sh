#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks every C++ source against the committed .clang-format and fails,
# naming the files, when one is not formatted. With --fix it reformats them
# in place instead (the same as `cmake --build build --target format`).
# It also fails when a source lacks its licence line.
#   scripts/check-format.sh [--fix]
# CLANG_FORMAT names the program to use (default: clang-format).
set -euo pipefail
cd "$(dirname "$0")/.."

clang_format="${CLANG_FORMAT:-clang-format}"
if ! command -v "$clang_format" >/dev/null; then
  echo "Format check failed: $clang_format is not installed (apt-get install clang-format)." >&2
  exit 1
fi

folders=()
for d in src server tools tests bench fuzz; do [ -d "$d" ] && folders+=("$d"); done
mapfile -d '' files < <(find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.cc' -o -name '*.hpp' \) \
  -print0 | sort -z)

if [ "${1:-}" = "--fix" ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" "$clang_format" -i --style=file
  echo "Formatted ${#files[@]} files."
  exit 0
fi

# Every violation is reported as "FILE:LINE:COL: error: ..."; keep the names.
mapfile -t bad < <(printf '%s\0' "${files[@]}" |
  xargs -0 "$clang_format" --dry-run --Werror --style=file 2>&1 |
  sed -nE 's/^(.+):[0-9]+:[0-9]+: (error|warning): .*/\1/p' | sort -u)

# Every source says its licence in its first lines.
mapfile -t unlicensed < <(for f in "${files[@]}"; do
  head -n 2 "$f" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later' || echo "$f"
done)
if [ ${#unlicensed[@]} -gt 0 ]; then
  echo "Licence check failed: ${#unlicensed[@]} C++ files lack the line // SPDX-License-Identifier: GPL-3.0-or-later:" >&2
  printf '  %s\n' "${unlicensed[@]}" >&2
  exit 1
fi

if [ ${#bad[@]} -gt 0 ]; then
  echo "Format check failed: ${#bad[@]} of ${#files[@]} C++ files differ from .clang-format:" >&2
  printf '  %s\n' "${bad[@]}" >&2
  echo "Fix them with: scripts/check-format.sh --fix   (or: cmake --build build --target format)" >&2
  echo "See one file's changes with: clang-format --dry-run FILE" >&2
  exit 1
fi
echo "Format check passed: ${#files[@]} C++ files."
