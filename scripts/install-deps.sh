#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with (run as root).
set -euo pipefail
packages=(cmake ninja-build g++ qt6-base-dev libgl-dev googletest libgtest-dev libgmock-dev
          libbenchmark-dev fonts-dejavu-core libsodium-dev pkg-config
          clang libclang-rt-dev  # clang and its libFuzzer run-time: scripts/fuzz.sh
          clang-format-14        # the version scripts/check-format.sh holds the sources to
          xvfb)                  # a virtual X server for the benchmarks' --window mode
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
