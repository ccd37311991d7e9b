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

# The development game server on loopback, unless ORMHOLD_GAME_HOST names another server.
if [ -z "${ORMHOLD_GAME_HOST:-}" ]; then
  export ORMHOLD_GAME_HOST=127.0.0.1 ORMHOLD_GAME_PORT=${ORMHOLD_GAME_PORT:-3103}
  devserver_out="$PWD/$build_dir/devserver-run.log"
  "$PWD/$build_dir/tools/devserver/ormhold-devserver" --port "$ORMHOLD_GAME_HOST:$ORMHOLD_GAME_PORT" \
    >"$devserver_out" 2>&1 &
  devserver_pid=$!
  trap 'kill "$devserver_pid" 2>/dev/null || true' EXIT
  # The world's sounds, synthesised into a development soundpack that the
  # client consults before its own downloaded one.
  "$PWD/$build_dir/tools/soundpack/ormhold-soundpack" pack "$PWD/$build_dir/dev-soundpack"
  export ORMHOLD_SOUNDPACK_DEV_ROOT=${ORMHOLD_SOUNDPACK_DEV_ROOT:-$PWD/$build_dir/dev-soundpack}
  for _ in $(seq 100); do
    grep -q "listening on" "$devserver_out" 2>/dev/null && break
    kill -0 "$devserver_pid" 2>/dev/null || { echo "Development server did not start:"; cat "$devserver_out"; break; }
    sleep 0.1
  done
fi

# The development soundpack, published with its file list by a web server on
# loopback, so the client's updater downloads it on first start (into
# soundpack/ of the configuration directory) and nothing on the next. Not
# started when ORMHOLD_SOUNDPACK_HOST already names a web host.
if [ -z "${ORMHOLD_SOUNDPACK_HOST:-}" ]; then
  export ORMHOLD_SOUNDPACK_HOST=127.0.0.1 ORMHOLD_SOUNDPACK_PORT=${ORMHOLD_SOUNDPACK_PORT:-3180}
  site="$PWD/$build_dir/soundpack-site"
  scripts/publish_soundpack.sh "$PWD/$build_dir" "$site"
  web_out="$PWD/$build_dir/soundpack-web.log"
  python3 -m http.server --bind 127.0.0.1 --directory "$site" "$ORMHOLD_SOUNDPACK_PORT" >"$web_out" 2>&1 &
  web_pid=$!
  trap 'kill "${devserver_pid:-}" "$web_pid" 2>/dev/null || true' EXIT
fi

if [ -n "${DISPLAY:-}" ]; then
  "$client" "$@"
  exit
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
