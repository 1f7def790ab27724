#!/usr/bin/env bash
# Installs what is needed, builds, and starts the firmware loader against the stand-in sensor (its
# arguments go to mirx-sensor), or against the port MIRX_COM1 names.
exec "$(dirname "$0")/run-with-sensor.sh" QuilletV41 loader "$@"
