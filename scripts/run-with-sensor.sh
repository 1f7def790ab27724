#!/usr/bin/env bash
# Installs what is needed, builds, and starts one of the programs (scripts/run-scope.sh and
# scripts/run-loader.sh name it). Without MIRX_COM1 in the environment it starts the stand-in
# sensor (the further arguments go to mirx-sensor) and maps COM 1 to it; with MIRX_COM1 set (for
# example MIRX_COM1=/dev/ttyUSB0) it talks to that port instead. Closing the main window, Ctrl-C
# or SIGTERM ends the program with its settings stored.
#   scripts/run-with-sensor.sh PROGRAM TAG [mirx-sensor options]
set -euo pipefail
program=$1
tag=$2
shift 2
cd "$(dirname "$0")/.."
scripts/install-deps.sh programs

# Only the program and the stand-in sensor are built, with the options scripts/test.sh gives the
# folder, so the tests' build later takes what is built here as it stands.
source scripts/build-options.sh
cmake -S . -B build -G Ninja "${normal_build_options[@]}"
cmake --build build -j"$(nproc)" --target "$program" mirx-sensor

sensor_pid=
run_dir=
cleanup() {
  if [ -n "$sensor_pid" ]; then
    kill "$sensor_pid" 2>/dev/null || true
    wait "$sensor_pid" 2>/dev/null || true
  fi
  if [ -n "$run_dir" ]; then rm -rf "$run_dir"; fi
}
trap cleanup EXIT

if [ -z "${MIRX_COM1:-}" ]; then
  # The link and the log are this run's own, so several users (and runs) do not meet.
  run_dir=$(mktemp -d "${XDG_RUNTIME_DIR:-${TMPDIR:-/tmp}}/mirx-$tag.XXXXXX")
  link=$run_dir/com1
  log=$run_dir/mirx-sensor.out
  build/bin/mirx-sensor --link "$link" "$@" > "$log" &
  sensor_pid=$!
  for _ in $(seq 300); do
    [ -L "$link" ] && [ -s "$log" ] && break
    kill -0 "$sensor_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -L "$link" ]; then
    echo "the stand-in sensor did not start" >&2
    exit 1
  fi
  export MIRX_COM1=$link
  echo "stand-in sensor on $(head -n 1 "$log"), COM 1 = $link"
fi

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "no display found: running offscreen (set DISPLAY to see the panels)"
  export QT_QPA_PLATFORM=offscreen
fi
build/bin/"$program"
