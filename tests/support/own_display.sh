#!/usr/bin/env bash
# Runs a test program on a virtual X display of its own, which ends with it:
#   own_display.sh PROGRAM [ARGUMENTS...]
# Window tests type with xdotool, read the screen and own selections; on a
# display of their own they cannot disturb each other, so they run side by
# side. Xvfb picks a free display number itself and reports it on a pipe.
set -u
scratch=$(mktemp -d /tmp/ormhold-display.XXXXXX)
mkfifo "$scratch/number"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$scratch/number" > /dev/null 2>&1 &
server=$!
number=
read -r number < "$scratch/number"
rm -rf "$scratch"
if [ -z "$number" ]; then
  echo "own_display.sh: Xvfb did not start" >&2
  wait "$server"
  exit 1
fi
# The server goes with the test however the test ends; clients still connected
# to it (an xclip serving a selection) end with it.
trap 'kill "$server" 2> /dev/null; wait "$server" 2> /dev/null' EXIT
test_pid=
trap 'kill -TERM "$test_pid" 2> /dev/null; exit 143' TERM INT
DISPLAY=":$number" "$@" &
test_pid=$!
wait "$test_pid"
