#!/usr/bin/env bash
# Installs the Debian packages of the named groups (as root), or, run by a normal user, checks
# that they are there and names the missing ones. Every command of the project checks only the
# groups it needs, so a tool that one release lacks never stops the programs from being built.
#   scripts/install-deps.sh [GROUP...]     default: programs tests (the README's two commands)
# Groups:
#   programs   build and run both programs and the stand-in sensor (scripts/run-scope.sh,
#              scripts/run-loader.sh)
#   tests      programs, and GoogleTest for the tests (scripts/test.sh, also --sanitize)
#   format     the formatter scripts/check-format.sh holds the sources to
#   fuzz       tests, and clang with its libFuzzer run-time (scripts/fuzz.sh)
#   ci         everything .ci/run needs: tests, format and fuzz
set -euo pipefail

programs=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libsodium-dev fonts-dejavu-core)
tests=("${programs[@]}" libgtest-dev libgmock-dev)
format=(clang-format-19)
fuzz=("${tests[@]}" clang libclang-rt-dev)

groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(programs tests)
packages=()
for group in "${groups[@]}"; do
  case $group in
    programs) packages+=("${programs[@]}") ;;
    tests) packages+=("${tests[@]}") ;;
    format) packages+=("${format[@]}") ;;
    fuzz) packages+=("${fuzz[@]}") ;;
    ci) packages+=("${format[@]}" "${fuzz[@]}") ;;
    *)
      echo "unknown group: $group (programs, tests, format, fuzz or ci)" >&2
      exit 2
      ;;
  esac
done
mapfile -t packages < <(printf '%s\n' "${packages[@]}" | sort -u)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  here=$(cd "$(dirname "$0")/.." && pwd)
  cat >&2 <<MESSAGE
These Debian packages are missing: ${missing[*]}
Install them once as root, with either of
  sudo "$here/scripts/install-deps.sh" ${groups[*]}     (where sudo is installed and you may use it)
  su -c "$here/scripts/install-deps.sh ${groups[*]}"    (else, with root's password)
then run this command again as yourself.
MESSAGE
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
