#!/usr/bin/env bash
# Installs what is needed, builds, and starts one of the programs (scripts/run-scope.sh and
# scripts/run-loader.sh name it). Without MIRX_COM1 in the environment it starts the stand-in
# sensor (the further arguments go to mirx-sensor) and maps COM 1 to it; with MIRX_COM1 set (for
# example MIRX_COM1=/dev/ttyUSB0) it talks to that port instead. Closing the main window, Ctrl-C
# or SIGTERM (to the program or to this script) ends the program with its settings stored.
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

exec scripts/start-with-sensor.sh build/bin "$program" "$tag" "$@"
