#!/usr/bin/env bash
# Start-up and idle costs of the real client against the development server,
# under Xvfb, RUNS times:
#   - start to window: from starting the process to its main window being
#     visible on the display (xdotool), and the processor time the client had
#     used by then (less disturbed by other work on the machine than the
#     wall time);
#   - start to logged in and connect to logged in: from starting the process,
#     and from the server accepting the connection, to the server seeing the
#     client authenticated (the server's log, time-stamped as it is written);
#   - idle CPU: the client's user and system time over IDLE seconds while
#     connected and nothing arrives, as a share of one core.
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

# The time stamp (ms) of the first line of file $2 matching $1.
stamp_of() { grep -E "$1" "$2" | head -1 | cut -d' ' -f1; }

# Connected and quiet for as long as the measurement needs.
cat > "$work/idle_script.txt" <<'EOF'
sleep 3600000
EOF

window_ms=() window_cpu_ms=() login_ms=() connect_ms=() idle_pct=()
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
  until xdotool search --onlyvisible --name '^Ormhold$' > /dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || { echo "no client window" >&2; exit 1; }
    sleep 0.02
  done
  shown=$(now_ms)
  shown_cpu=$(cpu_ticks "$client_pid")
  wait_for_line "authenticated" 60 "$dir/server.log" || { echo "client did not connect" >&2; cat "$dir/server.log" >&2; exit 1; }
  accepted=$(stamp_of "connection [0-9]+ from" "$dir/server.log")
  authenticated=$(stamp_of "authenticated" "$dir/server.log")
  window_ms+=($((shown - started)))
  window_cpu_ms+=($((shown_cpu * 1000 / ticks_per_s)))
  login_ms+=($((authenticated - started)))
  connect_ms+=($((authenticated - accepted)))

  sleep 3  # let start-up work (first layout, sound start, updater) settle
  before=$(cpu_ticks "$client_pid")
  sleep "$idle_s"
  after=$(cpu_ticks "$client_pid")
  pct=$(awk -v t=$((after - before)) -v hz="$ticks_per_s" -v s="$idle_s" 'BEGIN { printf "%.2f", 100 * t / hz / s }')
  idle_pct+=("$pct")
  kill -TERM "$client_pid" 2>/dev/null || true
  wait "$client_pid" 2>/dev/null || true
  kill -TERM "$(cat "$dir/server.pid")" 2>/dev/null || true
  echo "run $run: window after ${window_ms[-1]} ms (${window_cpu_ms[-1]} ms CPU), logged in after ${login_ms[-1]} ms" \
    "(connect to logged in ${connect_ms[-1]} ms), idle CPU $pct % of a core over $idle_s s"
done

echo
echo "Median start to window:        $(printf '%s\n' "${window_ms[@]}" | median) ms"
echo "Median CPU to window:          $(printf '%s\n' "${window_cpu_ms[@]}" | median) ms"
echo "Median start to logged in:     $(printf '%s\n' "${login_ms[@]}" | median) ms"
echo "Median connect to logged in:   $(printf '%s\n' "${connect_ms[@]}" | median) ms"
echo "Median idle CPU while connected: $(printf '%s\n' "${idle_pct[@]}" | median) % of a core"
