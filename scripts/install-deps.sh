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
if [ ${#missing[@]} -gt 0 ] && [ "$(id -u)" -ne 0 ]; then
  here=$(cd "$(dirname "$0")/.." && pwd)
  cat >&2 <<MESSAGE
These Debian packages are missing: ${missing[*]}
Install them once as root, with either of
  sudo "$here/scripts/install-deps.sh"     (where sudo is installed and you may use it)
  su -c "$here/scripts/install-deps.sh"    (else, with root's password)
then run this command again as yourself.
MESSAGE
  exit 1
fi
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
