#!/usr/bin/env bash
# Start-up and idle costs of the real client against the development server,
# under Xvfb, RUNS times:
#   - start to window: from starting the process to its main window being
#     visible on the display (xdotool), and the processor time the client had
#     used by then (less disturbed by other work on the machine than the
#     wall time);
#   - start to authenticated and connect to authenticated: from starting the
#     process, and from the server accepting the connection, to the server
#     seeing the client's authentication done (the server's log, time-stamped
#     as it is written);
#   - start to logged in: from starting the process to the main window's
#     title naming the character ("Ormhold - Player Zed"), which the client
#     shows once it has handled the server's login event. The server's
#     script logs the character in as soon as the client's version info
#     arrives, as the world does after a name and password (the player's
#     typing is left out); then, as the world does at login, it starts the
#     room's music;
#   - idle CPU: the client's user and system time over IDLE seconds while
#     logged in, the music playing and nothing arriving, as a share of one
#     core.
#
# The client has sound as a player has it (bench_helpers.sh,
# start_sound_services: a PulseAudio null sink and the soundpack from a
# loopback web server); whether audio ran is printed with each run.
#
#   bench/idle_start.sh [RUNS] [IDLE_SECONDS]      (defaults: 3 and 20)
#
# Needs a built tree (./test.sh or scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/bench_helpers.sh
root=$PWD
runs=${1:-3}
idle_s=${2:-20}
find_built_programs

run_under_display "$0" "$@"

make_scratch_dir idle
start_sound_services

# The time stamp (ms) of the first line of file $2 matching $1.
stamp_of() { grep -E "$1" "$2" | head -1 | cut -d' ' -f1; }

# Logged in as soon as the client says who it is, the room's music, then
# quiet for as long as the measurement needs.
cat > "$work/idle_script.txt" <<'EOF'
wait_message versioninfo
send kvp key=login kvalue=Zed
send music channel_name=ambient op=CHANNEL_CREATE fadein=2000 fadeout=2000 loop=1
send music channel_name=ambient op=SOFT_START_PLAYOUT filename=music/town
sleep 3600000
EOF

window_ms=() window_cpu_ms=() auth_ms=() login_ms=() connect_ms=() idle_pct=()
for run in $(seq "$runs"); do
  dir="$work/run$run"
  mkdir -p "$dir/cfg"
  # Every line of the server's log gets the time it was written.
  ( "$server" --port 127.0.0.1:0 --script "$work/idle_script.txt" 2>&1 > "$dir/server.out" &
    echo $! > "$dir/server.pid"; wait ) |
    while IFS= read -r line; do echo "$(now_ms) $line"; done > "$dir/server.log" &
  pids+=("$!")
  wait_for_line "listening on" 10 "$dir/server.out" || { echo "server did not start" >&2; exit 1; }
  pids+=("$(cat "$dir/server.pid")")
  port=$(server_port "$dir/server.out")
  started=$(now_ms)
  start_client "$dir" "$port"
  deadline=$((SECONDS + 60))
  until xdotool search --onlyvisible --name '^Ormhold( - Player .*)?$' > /dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || { echo "no client window" >&2; exit 1; }
    sleep 0.02
  done
  shown=$(now_ms)
  shown_cpu=$(cpu_ticks "$client_pid")
  until xdotool search --name '^Ormhold - Player Zed$' > /dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || { echo "not logged in" >&2; cat "$dir/server.log" >&2; exit 1; }
    sleep 0.01
  done
  logged_in=$(now_ms)
  wait_for_line "authenticated" 60 "$dir/server.log" || { echo "client did not connect" >&2; cat "$dir/server.log" >&2; exit 1; }
  accepted=$(stamp_of "connection [0-9]+ from" "$dir/server.log")
  authenticated=$(stamp_of "authenticated" "$dir/server.log")
  window_ms+=($((shown - started)))
  window_cpu_ms+=($((shown_cpu * 1000 / ticks_per_s)))
  auth_ms+=($((authenticated - started)))
  login_ms+=($((logged_in - started)))
  connect_ms+=($((authenticated - accepted)))

  sleep 3  # let start-up work (first layout, sound start, updater) settle
  before=$(cpu_ticks "$client_pid")
  sleep "$idle_s"
  after=$(cpu_ticks "$client_pid")
  pct=$(awk -v t=$((after - before)) -v hz="$ticks_per_s" -v s="$idle_s" 'BEGIN { printf "%.2f", 100 * t / hz / s }')
  idle_pct+=("$pct")
  audio=$(audio_state)
  kill -TERM "$client_pid" 2>/dev/null || true
  wait "$client_pid" 2>/dev/null || true
  kill -TERM "$(cat "$dir/server.pid")" 2>/dev/null || true
  echo "run $run: window after ${window_ms[-1]} ms (${window_cpu_ms[-1]} ms CPU), authenticated after ${auth_ms[-1]} ms" \
    "(connect to authenticated ${connect_ms[-1]} ms), logged in after ${login_ms[-1]} ms," \
    "idle CPU $pct % of a core over $idle_s s; $audio; load average $(cut -d' ' -f1-3 /proc/loadavg)"
done

echo
echo "Median start to window:          $(printf '%s\n' "${window_ms[@]}" | median) ms"
echo "Median CPU to window:            $(printf '%s\n' "${window_cpu_ms[@]}" | median) ms"
echo "Median start to authenticated:   $(printf '%s\n' "${auth_ms[@]}" | median) ms"
echo "Median connect to authenticated: $(printf '%s\n' "${connect_ms[@]}" | median) ms"
echo "Median start to logged in:       $(printf '%s\n' "${login_ms[@]}" | median) ms"
echo "Median idle CPU while logged in, music playing: $(printf '%s\n' "${idle_pct[@]}" | median) % of a core"
