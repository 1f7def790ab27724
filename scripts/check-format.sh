#!/usr/bin/env bash
# Fails on every C++ source or header of the project that clang-format would change, with the
# checked-in .clang-format and the one clang-format version it is read with: clang-format 19
# (package clang-format-19, in Debian 12 and Debian 13 alike; formatters of other versions
# disagree on some lines).
#   scripts/check-format.sh      checks; to fix a file: clang-format-19 -i FILE
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh format

format=clang-format-19
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  # Build folders hold generated sources.
  mapfile -t files < <(find . \( -path './build*' -o -path ./.git \) -prune -o \
                              -type f \( -name '*.cpp' -o -name '*.h' \) -print | sort)
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "no C++ file found" >&2
  exit 1
fi
if ! "$format" --dry-run --Werror "${files[@]}"; then
  echo "Off the format above: clang-format-19 -i FILE puts a file right." >&2
  exit 1
fi
echo "${#files[@]} C++ files checked: all formatted."
