#!/usr/bin/env bash
# Installs what is needed, builds and runs every test.
#   scripts/test.sh              normal build in build/, where a compiler warning is an error;
#                                then every test binary once more, whole
#   scripts/test.sh --sanitize   address and undefined-behaviour sanitizers in build-asan/
# The options are given every time, so whatever configured the folder before (scripts/run-scope.sh,
# a build by hand) the tests are built; a run that finds no test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh tests

build=build
# A compiler warning in the normal build fails it.
source scripts/build-options.sh
flags=("${normal_build_options[@]}")
if [ "${1:-}" = "--sanitize" ]; then
  build=build-asan
  flags=(-DMIRX_TESTS=ON -DMIRX_BENCH=OFF -DMIRX_SANITIZE=ON -DMIRX_FUZZ=OFF -DMIRX_WERROR=ON)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export LSAN_OPTIONS=suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
export QT_QPA_PLATFORM=offscreen

cmake -S . -B "$build" -G Ninja "${flags[@]}"
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$(nproc)" --timeout 300

# CTest runs each test in a process of its own; a test that leaves something behind for the next
# (a quit request, a timer, a queued answer, a global) shows only when its binary runs whole. In
# the normal build every test binary runs once more so, several at a time: most of their time is
# spent waiting on a line, not on a core.
if [ "$build" = build ]; then
  logs=$build/whole-binaries
  rm -rf "$logs"
  mkdir -p "$logs"
  mapfile -t binaries < <(ctest --test-dir "$build" -N -V |
                            sed -n 's/^.*Test command: \([^ ]*\).*/\1/p' | sort -u)
  if [ ${#binaries[@]} -eq 0 ]; then
    echo "no test binary found" >&2
    exit 1
  fi
  export logs
  printf '%s\n' "${binaries[@]}" |
    xargs -P "$((2 * $(nproc)))" -I{} bash -c '
      name=$(basename "$1")
      start=$SECONDS
      if timeout 1200 "$1" > "$logs/$name.log" 2>&1; then
        echo "whole: $name passed ($((SECONDS - start)) s)"
      else
        echo "whole: $name FAILED ($((SECONDS - start)) s)"
        touch "$logs/$name.failed"
      fi' _ {}
  failed=("$logs"/*.failed)
  if [ -e "${failed[0]}" ]; then
    for f in "${failed[@]}"; do
      log=${f%.failed}.log
      echo "==== $(basename "${log%.log}") run whole: the end of its output ($log)"
      grep -v "^This plugin does not support" "$log" | tail -n 150 || true
    done
    exit 1
  fi
fi
