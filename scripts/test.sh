#!/usr/bin/env bash
# Installs what is needed, builds and runs every test.
#   scripts/test.sh              normal build in build/
#   scripts/test.sh --sanitize   address and undefined-behaviour sanitizers in build-asan/
# The options are given every time, so whatever configured the folder before (scripts/run-scope.sh,
# a build by hand) the tests are built; a run that finds no test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

build=build
flags=(-DMIRX_TESTS=ON -DMIRX_BENCH=ON -DMIRX_SANITIZE=OFF -DMIRX_FUZZ=OFF)
if [ "${1:-}" = "--sanitize" ]; then
  build=build-asan
  flags=(-DMIRX_TESTS=ON -DMIRX_BENCH=OFF -DMIRX_SANITIZE=ON -DMIRX_FUZZ=OFF)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export LSAN_OPTIONS=suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
export QT_QPA_PLATFORM=offscreen

cmake -S . -B "$build" -G Ninja "${flags[@]}"
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$(nproc)" --timeout 300
