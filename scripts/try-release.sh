#!/usr/bin/env bash
# Tries the README's steps on a fresh Debian release, as a new user would on a new machine: makes
# a root of the release with mmdebstrap (Debian's package; run this as root), and in it
#   apt-get update and git (as root), a clone of this project by a normal user,
#   scripts/install-deps.sh (as root), then as the user scripts/run-scope.sh until the scope
#   talks to the stand-in sensor, ended by SIGTERM to the script with its settings written,
#   scripts/test.sh, and (after scripts/install-deps.sh ci as root) CI=true bash .ci/run.
# One line a step, with its time; it fails on the first step that fails, with the end of that
# step's log. The mounts and the root are removed at the end, whatever happened.
#   scripts/try-release.sh RELEASE [--tests-first] [--commit REF] [--dir DIR] [--keep]
#     RELEASE         a Debian release: trixie, bookworm, stable, oldstable, ...
#     --tests-first   scripts/test.sh before scripts/run-scope.sh (the README allows either order)
#     --commit REF    the branch, tag or HEAD that is cloned (default HEAD: committed work only)
#     --dir DIR       where the root and the logs are made (default /var/tmp)
#     --keep          leave the root in place (its mounts are still removed)
# It takes long (about an hour on 8 cores, all of .ci/run included), so CI does not run it.
set -euo pipefail
usage() {
  sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
}
[ $# -ge 1 ] || usage
release=$1
shift
order=scope-first
ref=HEAD
parent=/var/tmp
keep=0
while [ $# -gt 0 ]; do
  case $1 in
    --tests-first) order=tests-first ;;
    --commit) ref=${2:?}; shift ;;
    --dir) parent=${2:?}; shift ;;
    --keep) keep=1 ;;
    *) usage ;;
  esac
  shift
done
if [ "$(id -u)" -ne 0 ]; then
  echo "run it as root: mmdebstrap, chroot and mount need it" >&2
  exit 1
fi
command -v mmdebstrap >/dev/null || { echo "mmdebstrap is missing: apt-get install mmdebstrap" >&2; exit 1; }
project=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$project" rev-parse --verify "$ref^{commit}")

work=$(mktemp -d "$parent/mirx-try-$release.XXXXXX")
root=$work/root
logs=$work/logs
mkdir -p "$logs"
echo "trying $release with commit ${commit:0:12}; logs in $logs"

# Every process whose root is the new root.
processes_in_root() {
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && echo "${p#/proc/}"
  done
  return 0
}
mounted_under_root() {
  findmnt -rn -o TARGET | awk -v r="$root" 'index($0, r "/") == 1' | sort -r
}
cleanup() {
  local pids
  pids=$(processes_in_root)
  [ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
  local m
  for _ in 1 2 3; do
    for m in $(mounted_under_root); do umount -l "$m" 2>/dev/null || true; done
  done
  if [ -n "$(mounted_under_root)" ]; then
    echo "still mounted under $root: left in place" >&2
    return
  fi
  if [ "$keep" -eq 1 ]; then
    echo "root kept in $root"
  else
    rm -rf "$root"
    echo "root removed; logs kept in $logs"
  fi
}
trap cleanup EXIT

step_number=0
# step NAME COMMAND...: runs it with its output in a log of its own, prints one line.
step() {
  local name=$1
  shift
  step_number=$((step_number + 1))
  local log
  log=$(printf '%s/%02d-%s.log' "$logs" "$step_number" "${name//[^A-Za-z0-9._-]/_}")
  local start=$SECONDS
  # In a subshell of its own, out of any condition, so that a failing command inside a step's
  # function ends the step (bash ignores set -e in a function called as a condition).
  local code=0
  set +e
  ( set -e; "$@" ) >"$log" 2>&1
  code=$?
  set -e
  if [ "$code" -eq 0 ]; then
    printf '%-44s ok      %5d s\n' "$name" $((SECONDS - start))
  else
    printf '%-44s FAILED  %5d s (exit %d)\n' "$name" $((SECONDS - start)) "$code"
    echo "---- the end of $log"
    tail -n 40 "$log"
    exit 1
  fi
}
as_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    TERM=dumb /bin/bash -c "$1"
}
as_user() {
  chroot "$root" /usr/sbin/runuser -l user -c "$1"
}
user_copy=/home/user/mirx-sensor-tools

make_root() {
  # passwd only for useradd below: a Debian machine has its users already.
  mmdebstrap --variant=apt --include=passwd "$release" "$root"
  mount -t proc proc "$root/proc"
  mount -t sysfs sysfs "$root/sys"
  mount --rbind /dev "$root/dev"
  mount --make-rslave "$root/dev"
  git -C "$project" bundle create "$root/srv/mirx-sensor-tools.bundle" "$ref"
  git -C "$project" bundle verify "$root/srv/mirx-sensor-tools.bundle"
  chmod a+r "$root/srv/mirx-sensor-tools.bundle"
  as_root 'useradd -m -s /bin/bash user'
}
clone() {
  as_user "git clone -q /srv/mirx-sensor-tools.bundle $user_copy &&
           cd $user_copy && git checkout -q -B main $commit && git log -1 --format=%H"
}

# The scope is started as the README says, then ended as a process manager would: SIGTERM to the
# script. It must have talked to the stand-in sensor, stored its settings, and left nothing
# running.
run_scope() {
  local settings=$root$user_copy/build/bin/MIRX-Scope.ini
  rm -f "$settings" "$root/home/user/run-scope.pid" "$root/home/user/run-scope.out"
  as_user "cd $user_copy && echo \$\$ > ~/run-scope.pid &&
           exec scripts/run-scope.sh --verbose > ~/run-scope.out 2>&1" &
  local runner=$!
  local out=$root/home/user/run-scope.out
  local talked=0
  # The first run builds the scope first: minutes on a slow machine.
  for _ in $(seq 7200); do
    if grep -q "frame " "$out" 2>/dev/null; then talked=1; break; fi
    kill -0 "$runner" 2>/dev/null || break
    sleep 0.5
  done
  cat "$out"
  if [ "$talked" -ne 1 ]; then
    echo "the scope did not talk to the stand-in sensor"
    return 1
  fi
  local script
  script=$(cat "$root/home/user/run-scope.pid")
  # A moment of the live exchange, then the signal a process manager sends.
  for _ in $(seq 40); do
    [ "$(grep -c "frame " "$out")" -ge 3 ] && break
    sleep 0.25
  done
  echo "SIGTERM to the script (pid $script)"
  kill -TERM "$script"
  local code=0
  wait "$runner" || code=$?
  echo "the script ended with $code"
  [ "$code" -eq 0 ] || return 1
  local left
  left=$(processes_in_root)
  if [ -n "$left" ]; then
    echo "still running:"
    ps -o pid,args -p "${left//$'\n'/,}" || true
    return 1
  fi
  echo "settings written:"
  cat "$settings" || return 1
  grep -q '^Hardware-Type *= *[^ ]' "$settings" || { echo "no Hardware-Type stored"; return 1; }
  if compgen -G "$root/tmp/mirx-scope.*" >/dev/null; then
    echo "the run folder was left behind"
    return 1
  fi
}

step "root: mmdebstrap $release" make_root
as_root 'grep PRETTY_NAME /etc/os-release' | sed 's/^/                                             /'
step "root: apt-get update" as_root 'apt-get update'
step "root: apt-get install git" as_root 'DEBIAN_FRONTEND=noninteractive apt-get install -y git'
step "user: git clone" clone
step "root: scripts/install-deps.sh" as_root "cd $user_copy && scripts/install-deps.sh"
if [ "$order" = scope-first ]; then
  step "user: scripts/run-scope.sh, then SIGTERM" run_scope
  step "user: scripts/test.sh" as_user "cd $user_copy && scripts/test.sh"
else
  step "user: scripts/test.sh" as_user "cd $user_copy && scripts/test.sh"
  step "user: scripts/run-scope.sh, then SIGTERM" run_scope
fi
step "root: scripts/install-deps.sh ci" as_root "cd $user_copy && scripts/install-deps.sh ci"
step "user: CI=true bash .ci/run" as_user "cd $user_copy && CI=true bash .ci/run"
echo "all steps passed on $release"
