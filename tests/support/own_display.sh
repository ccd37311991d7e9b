#!/usr/bin/env bash
# Runs a test program on a virtual X display of its own, which ends with it:
#   own_display.sh PROGRAM [ARGUMENTS...]
# Window tests type with xdotool, read the screen and own selections; on a
# display of their own they cannot disturb each other, so they run side by
# side.
#
# The display number is held by a lock for as long as this script runs, and
# is given back only after its server has ended, so a starting test never
# takes a number whose old server is still closing down. The server does not
# reset when its last client leaves (-noreset): a test that asks the display
# something and then starts the client must not meet a server in the middle
# of a reset.
set -u
lock_dir=/tmp/ormhold-displays
mkdir -p "$lock_dir" 2> /dev/null
chmod 1777 "$lock_dir" 2> /dev/null

server=
number=
for candidate in $(seq 100 400); do
  exec 9> "$lock_dir/$candidate.lock" 2> /dev/null || continue
  if ! flock -n 9; then
    exec 9>&-
    continue
  fi
  # Another program may hold the number without our lock: Xvfb then refuses it
  # and ends before reporting, and the next number is tried.
  scratch=$(mktemp -d /tmp/ormhold-display.XXXXXX)
  mkfifo "$scratch/number"
  Xvfb ":$candidate" -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp \
    3> "$scratch/number" 9>&- > /dev/null 2>&1 &
  server=$!
  reported=
  read -r reported < "$scratch/number"
  rm -rf "$scratch"
  if [ "$reported" = "$candidate" ]; then
    number=$candidate
    break
  fi
  wait "$server" 2> /dev/null
  server=
  exec 9>&-
done
if [ -z "$number" ]; then
  echo "own_display.sh: Xvfb did not start" >&2
  exit 1
fi
# The server goes with the test however the test ends; clients still connected
# to it (an xclip serving a selection) end with it. The lock goes last.
trap 'kill "$server" 2> /dev/null; wait "$server" 2> /dev/null' EXIT
test_pid=
trap 'kill -TERM "$test_pid" 2> /dev/null; exit 143' TERM INT
DISPLAY=":$number" "$@" 9>&- &
test_pid=$!
wait "$test_pid"
