#!/usr/bin/env bash
# Installs what is missing, builds, and starts the client.
# Without a DISPLAY the client runs under Xvfb; a screenshot is saved after
# start-up and its path printed.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install_deps.sh
scripts/build.sh

build_dir=${ORMHOLD_BUILD_DIR:-build}
client="$PWD/$build_dir/src/app/ormhold"

if [ -n "${DISPLAY:-}" ]; then
  exec "$client" "$@"
fi

shot="$PWD/$build_dir/ormhold-screenshot.png"
echo "No DISPLAY: starting the client under Xvfb."
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  "$1" "${@:3}" &
  pid=$!
  sleep "${ORMHOLD_SCREENSHOT_DELAY:-3}"
  import -window root "$2"
  echo "Screenshot: $2"
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid"
' _ "$client" "$shot" "$@"
