#!/usr/bin/env bash
# Installs what is needed, builds, and starts the scope program. Without MIRX_COM1 in the
# environment it starts the stand-in sensor and maps COM 1 to it; with MIRX_COM1 set (for
# example MIRX_COM1=/dev/ttyUSB0) it talks to that port instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake -S . -B build -G Ninja -DMIRX_TESTS=OFF -DMIRX_BENCH=OFF
cmake --build build -j"$(nproc)" --target MIRX-ScopeV324 mirx-sensor

sensor_pid=
cleanup() { [ -n "$sensor_pid" ] && kill "$sensor_pid" 2>/dev/null || true; }
trap cleanup EXIT

if [ -z "${MIRX_COM1:-}" ]; then
  link=/tmp/mirx-com1
  build/bin/mirx-sensor --link "$link" "$@" > /tmp/mirx-sensor.out &
  sensor_pid=$!
  for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done
  export MIRX_COM1=$link
  echo "stand-in sensor on $(head -n 1 /tmp/mirx-sensor.out), COM 1 = $link"
fi

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "no display found: running offscreen (set DISPLAY to see the panels)"
  export QT_QPA_PLATFORM=offscreen
fi
build/bin/MIRX-ScopeV324
