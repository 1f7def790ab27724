#!/usr/bin/env bash
# Starts a built program from BIN against the stand-in sensor of BIN, or against the port
# MIRX_COM1 names when it is set; scripts/run-with-sensor.sh builds first and then runs this.
#   scripts/start-with-sensor.sh BIN PROGRAM TAG [mirx-sensor options]
# Ctrl-C in the terminal, or SIGINT, SIGTERM or SIGHUP sent to this script, ends the program as
# its own SIGTERM does (its settings stored; a second one ends it at once), then the sensor, then
# the run's folder; the script ends with the program's exit code.
set -euo pipefail
bin=$1
program=$2
tag=$3
shift 3

sensor_pid=
program_pid=
run_dir=
cleanup() {
  if [ -n "$sensor_pid" ]; then
    kill "$sensor_pid" 2>/dev/null || true
    wait "$sensor_pid" 2>/dev/null || true
  fi
  if [ -n "$run_dir" ]; then rm -rf "$run_dir"; fi
}
trap cleanup EXIT
# The program runs in the background, so a signal reaches this script at once; it is passed on as
# the SIGTERM the program ends cleanly on. (A background job ignores the terminal's SIGINT, so
# the program and the sensor hear Ctrl-C only from here, and the sensor stops after the program.)
stop() {
  if [ -n "$program_pid" ]; then
    kill -TERM "$program_pid" 2>/dev/null || true
  else
    exit 130
  fi
}
trap stop INT TERM HUP

if [ -z "${MIRX_COM1:-}" ]; then
  # The link and the log are this run's own, so several users (and runs) do not meet.
  run_dir=$(mktemp -d "${XDG_RUNTIME_DIR:-${TMPDIR:-/tmp}}/mirx-$tag.XXXXXX")
  link=$run_dir/com1
  log=$run_dir/mirx-sensor.out
  "$bin/mirx-sensor" --link "$link" "$@" > "$log" &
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
# The program keeps the terminal's input, as in the foreground.
"$bin/$program" <&0 &
program_pid=$!
status=0
while :; do
  wait "$program_pid" && status=0 || status=$?
  # A signal to this script ends the wait early; the program is waited for until it has ended.
  kill -0 "$program_pid" 2>/dev/null || break
done
exit "$status"
