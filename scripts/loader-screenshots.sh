#!/usr/bin/env bash
# Takes docs/loader-panel.png and docs/loader-update.png again, offscreen, with the loader in a
# folder that names no machine, as a user's own copy would (FOLDER/build/bin):
#   scripts/loader-screenshots.sh [FOLDER]      (default /home/user/mirx-sensor-tools)
# FOLDER must not exist; the script makes it and removes what it made. It needs a build/ with the
# tools (scripts/test.sh or cmake --build build --target loader_screenshot sample_package).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
folder=${1:-/home/user/mirx-sensor-tools}
case $folder in
  /*) ;;
  *) echo "FOLDER must be an absolute path" >&2; exit 2 ;;
esac
if [ -e "$folder" ]; then
  echo "$folder exists: name a folder that does not" >&2
  exit 1
fi
for f in loader_screenshot QuilletV41.uir EditorPassword.cfg sample-package/IniFile.ini; do
  if [ ! -e "build/bin/$f" ]; then
    echo "build/bin/$f is missing: build the tools first" >&2
    exit 1
  fi
done

# The topmost folder this run makes is the one it removes.
made=$folder
while [ ! -e "$(dirname "$made")" ]; do made=$(dirname "$made"); done
trap 'rm -rf "$made"' EXIT
bin=$folder/build/bin
mkdir -p "$bin"
cp build/bin/loader_screenshot build/bin/QuilletV41.uir build/bin/EditorPassword.cfg "$bin/"
cp -r build/bin/sample-package "$bin/"

export QT_QPA_PLATFORM=offscreen
# Each picture from a first start: no settings of an earlier run.
"$bin/loader_screenshot" "$root/docs/loader-panel.png" update
rm -f "$bin/PanelSettings.cfg"
"$bin/loader_screenshot" "$root/docs/loader-update.png" updated
