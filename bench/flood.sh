#!/usr/bin/env bash
# The game-text flood, end to end: a reproducible flood of game-style ANSI
# text (bench/make_flood.py, fixed seed) sent by the development server's
# scenario step `flood` to the real client under Xvfb, RUNS times; then the
# same text through TinTin++ in tmux over plain telnet (a trigger answers the
# end marker), RUNS times, when tt++ and tmux are installed. Prints each
# run, the medians, their ratio, and the client's resident memory when idle
# and connected before the flood and after it. While the client idles and
# again while the flood arrives, bench/echo_probe types keys into the input
# line and times how soon each shows on the screen.
#
#   bench/flood.sh [MEGABYTES] [RUNS]      (defaults: 20 and 3)
#
# Needs a built tree (./test.sh or scripts/build.sh). MB/s counts 10^6 bytes;
# a flood of N megabytes is N x 1,048,576 bytes. Memory is VmRSS in MB of 2^20.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/bench_helpers.sh
root=$PWD
megabytes=${1:-20}
runs=${2:-3}
find_built_programs bench/echo_probe
probe="$root/$build_dir/bench/echo_probe"

run_under_display "$0" "$@"

make_scratch_dir flood
tmux_socket="ormhold-flood-$$"
extra_cleanup() { tmux -L "$tmux_socket" kill-server 2>/dev/null || true; }

end_marker="FLOOD-END-MARKER-0024"
bytes=$((megabytes * 1048576))
python3 bench/make_flood.py --bytes "$bytes" --seed 24 > "$work/flood.txt"
python3 bench/make_flood.py --bytes "$bytes" --seed 24 --end-marker "$end_marker" > "$work/flood_marked.txt"
flood_bytes=$(stat -c %s "$work/flood.txt")
echo "Flood: $flood_bytes bytes, $(wc -l < "$work/flood.txt") lines, md5 $(md5sum < "$work/flood.txt" | cut -c1-32)"

mb_per_s() { awk -v b="$flood_bytes" -v ms="$1" 'BEGIN { printf "%.1f", b / 1e6 / (ms / 1000) }'; }

# The client: connected and idle for a few seconds, then the flood; the
# server reports the time from the first packet to the answer of the ping
# sent after the last one.
cat > "$work/flood_script.txt" <<'EOF'
sleep 6000
timeout 600000
flood flood.txt 4096
sleep 600000
EOF

# The input line is the strip between these fractions of the height of a
# first start's main window (984 x 728).
input_top=0.85
input_bottom=0.90
# Prints the echo times (ms) of a probe's output, one per line; "none" as 2000.
echo_times() { sed -n 's/^key [0-9]*: \([0-9.]*\) ms$/\1/p; s/^key [0-9]*: none$/2000/p' "$1"; }

client_rates=()
idle_echoes=()
flood_echoes=()
for run in $(seq "$runs"); do
  dir="$work/client$run"
  mkdir -p "$dir/cfg"
  "$server" --port 127.0.0.1:0 --script "$work/flood_script.txt" --record "$dir/record.jsonl" \
    > "$dir/server.out" 2> "$dir/server.log" &
  server_pid=$!
  pids+=("$server_pid")
  wait_for_line "listening on" 10 "$dir/server.out" || { echo "server did not start" >&2; cat "$dir/server.log" >&2; exit 1; }
  port=$(server_port "$dir/server.out")
  start_client "$dir" "$port"
  wait_for_line "authenticated" 60 "$dir/server.log" || { echo "client did not connect" >&2; cat "$dir/server.log" >&2; exit 1; }
  authenticated_at=$SECONDS
  sleep 2.5
  rss_before=$(rss_mb "$client_pid")
  window=$(xdotool search --onlyvisible --name '^Ormhold$' | head -1)
  # Keys go to the window under the pointer: put it over the input line.
  xdotool mousemove --window "$window" 400 "$(awk -v t=$input_top -v b=$input_bottom 'BEGIN { print int(728 * (t + b) / 2) }')"
  "$probe" "$window" $input_top $input_bottom 5 200 > "$dir/echo_idle.txt"
  # The flood starts six seconds after the login; keys from half a second later.
  while [ $((SECONDS - authenticated_at)) -lt 6 ]; do sleep 0.05; done
  sleep 0.5
  "$probe" "$window" $input_top $input_bottom 10 100 > "$dir/echo_flood.txt"
  probe_done_while_flooding=yes
  grep -q '"flood":' "$dir/record.jsonl" && probe_done_while_flooding=no
  wait_for_line '"flood":' 600 "$dir/record.jsonl" || { echo "no answer to the flood" >&2; exit 1; }
  rss_after=$(rss_mb "$client_pid")
  ms=$(sed -n 's/.*"flood":{.*"answered":true,"ms":\([0-9]*\)}.*/\1/p' "$dir/record.jsonl")
  [ -n "$ms" ] || { echo "the flood's ping failed" >&2; cat "$dir/record.jsonl" >&2; exit 1; }
  kill -TERM "$client_pid" "$server_pid" 2>/dev/null || true
  wait "$client_pid" "$server_pid" 2>/dev/null || true
  client_rates+=("$(mb_per_s "$ms")")
  echo "ormhold run $run: $ms ms, $(mb_per_s "$ms") MB/s; resident memory $rss_before MB idle and connected, $rss_after MB after the flood"
  mapfile -t idle_run < <(echo_times "$dir/echo_idle.txt")
  idle_echoes+=("${idle_run[@]}")
  mapfile -t flood_run < <(echo_times "$dir/echo_flood.txt")
  echo "  key echo idle: ${idle_run[*]} ms"
  if [ "$probe_done_while_flooding" = yes ]; then
    flood_echoes+=("${flood_run[@]}")
    echo "  key echo during the flood: ${flood_run[*]} ms"
  else
    echo "  key echo: the flood ended before the keys did; not counted (${flood_run[*]} ms)"
  fi
done
client_median=$(printf '%s\n' "${client_rates[@]}" | median)

tintin_median=""
tintin=$(command -v tt++ || { [ -x /usr/games/tt++ ] && echo /usr/games/tt++; } || true)
if [ -n "$tintin" ] && command -v tmux > /dev/null; then
  tintin_rates=()
  for run in $(seq "$runs"); do
    dir="$work/tintin$run"
    mkdir -p "$dir"
    python3 bench/flood_telnet_server.py "$work/flood_marked.txt" "$dir/port" "flood-answered" \
      > "$dir/result" 2> "$dir/server.log" &
    pids+=("$!")
    wait_for_line "^[0-9]+$" 10 "$dir/port" || { echo "telnet server did not start" >&2; exit 1; }
    cat > "$dir/flood.tin" <<EOF
#action {^$end_marker\$} {#send {flood-answered}}
#session flood 127.0.0.1 $(cat "$dir/port")
EOF
    (cd "$dir" && tmux -L "$tmux_socket" new-session -d -s "flood$run" -x 160 -y 50 "$tintin -G $dir/flood.tin")
    if ! wait_for_line "^[0-9]+$" 600 "$dir/result"; then
      echo "TinTin++ did not answer the end marker" >&2
      cat "$dir/server.log" >&2
      exit 1
    fi
    ms=$(cat "$dir/result")
    tmux -L "$tmux_socket" kill-session -t "flood$run" 2>/dev/null || true
    tintin_rates+=("$(mb_per_s "$ms")")
    echo "TinTin++ run $run: $ms ms, $(mb_per_s "$ms") MB/s"
  done
  tintin_median=$(printf '%s\n' "${tintin_rates[@]}" | median)
else
  echo "TinTin++ skipped: install the Debian packages tintin++ and tmux for the side-by-side figure"
fi

echo
echo "Median ormhold:  $client_median MB/s"
summary() { echo "$(printf '%s\n' "$@" | median) and $(printf '%s\n' "$@" | sort -n | tail -1)"; }
if [ ${#flood_echoes[@]} -gt 0 ]; then during="$(summary "${flood_echoes[@]}") ms"; else during="not measured (the flood ended first)"; fi
echo "Key echo, median and worst: idle $(summary "${idle_echoes[@]}") ms; during the flood $during"
if [ -n "$tintin_median" ]; then
  echo "Median TinTin++: $tintin_median MB/s"
  awk -v a="$client_median" -v b="$tintin_median" 'BEGIN { printf "Ratio: %.1fx\n", a / b }'
fi
