#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each on its seeds (and its dictionary in
# tests/fuzz/dicts/, where it has one) for a while; fails on any finding.
#   scripts/fuzz.sh [seconds per target, default 25] [build folder, default build-fuzz]
# Two targets run at a time. New inputs go to <build>/corpus/<target> (the seeds stay as they
# are), findings to <build>/findings/, each run's log to <build>/logs/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-25}
build=${2:-build-fuzz}
scripts/install-deps.sh fuzz

export CC=clang CXX=clang++
export QT_QPA_PLATFORM=offscreen
# Recoverable undefined behaviour stops the run too: it is a finding like any other.
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0
cmake -S . -B "$build" -G Ninja -DMIRX_FUZZ=ON -DMIRX_TESTS=ON -DMIRX_BENCH=OFF \
      -DMIRX_SANITIZE=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_targets

targets=()
for source in tests/fuzz/fuzz_*.cpp; do
  targets+=("$(basename "$source" .cpp)")
done
mkdir -p "$build/findings" "$build/logs"

run() {
  local target=$1
  local seeds=tests/fuzz/seeds/$target
  [ -d "$seeds" ] || { echo "$target: no seeds in $seeds" >"$build/logs/$target.log"; return 1; }
  local dict=()
  [ -f "tests/fuzz/dicts/$target.dict" ] && dict=(-dict="tests/fuzz/dicts/$target.dict")
  mkdir -p "$build/corpus/$target"
  "$build/bin/$target" -max_total_time="$seconds" -timeout=60 -print_final_stats=1 "${dict[@]}" \
    -artifact_prefix="$build/findings/$target-" "$build/corpus/$target" "$seeds" \
    >"$build/logs/$target.log" 2>&1
}

failed=()
declare -A jobs=()
finish() {
  local pid
  wait -n -p pid "${!jobs[@]}" && status=0 || status=$?
  local target=${jobs[$pid]}
  unset "jobs[$pid]"
  local done
  done=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$build/logs/$target.log" | tail -1 || true)
  if [ "$status" -eq 0 ]; then
    echo "$target: ${done:-finished}"
  else
    echo "$target: FAILED (exit $status); the end of its log:"
    tail -40 "$build/logs/$target.log"
    failed+=("$target")
  fi
}
for target in "${targets[@]}"; do
  [ ${#jobs[@]} -lt 2 ] || finish
  run "$target" &
  jobs[$!]=$target
done
while [ ${#jobs[@]} -gt 0 ]; do
  finish
done

echo "fuzz targets without a finding: $(( ${#targets[@]} - ${#failed[@]} )) of ${#targets[@]}"
[ ${#failed[@]} -eq 0 ]
