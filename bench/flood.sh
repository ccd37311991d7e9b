#!/usr/bin/env bash
# The game-text flood, end to end: a reproducible flood of game-style ANSI
# text (bench/make_flood.py, fixed seed) sent by the development server's
# scenario step `flood` to the real client under Xvfb, and the same text over
# plain telnet to the peer clients that are installed: TinTin++ and
# TinyFugue 5, each in tmux with a trigger that answers the end marker, and
# KildClient (a GTK client, on a display of its own, with a saved world whose
# trigger answers it; on a flood of 2 MB, since 20 MB take it minutes). The
# runs are interleaved (the client, then each peer, RUNS times), so every
# client sees the same load on the machine. Prints each run with the load
# average at its start, the medians, the ratios, and the client's resident
# memory when idle and connected before the flood and after it. While the
# client idles and again while the flood arrives, bench/echo_probe types keys
# into the input line and times how soon each shows on the screen.
#
# The client has sound as a player has it (bench_helpers.sh,
# start_sound_services: a PulseAudio null sink and the soundpack from a
# loopback web server); its server starts the room's music at login, as the
# world does, and each run says whether audio ran.
#
#   bench/flood.sh [MEGABYTES] [RUNS]      (defaults: 20 and 3)
#
# Needs a built tree (./test.sh or scripts/build.sh). MB/s counts 10^6 bytes;
# a flood of N megabytes is N x 1,048,576 bytes. Memory is VmRSS in MB of 2^20.
# A peer that is not installed (Debian packages tintin++, tf5, kildclient;
# tmux for the first two) is skipped.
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
start_sound_services
tmux_socket="ormhold-flood-$$"
extra_cleanup() { tmux -L "$tmux_socket" kill-server 2>/dev/null || true; }

end_marker="FLOOD-END-MARKER-0024"
bytes=$((megabytes * 1048576))
python3 bench/make_flood.py --bytes "$bytes" --seed 24 > "$work/flood.txt"
python3 bench/make_flood.py --bytes "$bytes" --seed 24 --end-marker "$end_marker" > "$work/flood_marked.txt"
flood_bytes=$(stat -c %s "$work/flood.txt")
echo "Flood: $flood_bytes bytes, $(wc -l < "$work/flood.txt") lines, md5 $(md5sum < "$work/flood.txt" | cut -c1-32)"
small_megabytes=$((megabytes < 2 ? megabytes : 2))
python3 bench/make_flood.py --bytes $((small_megabytes * 1048576)) --seed 24 --end-marker "$end_marker" \
  > "$work/flood_small_marked.txt"
echo "$audio_note"

# MB/s of $2 bytes (default: the flood's) in $1 ms.
mb_per_s() { awk -v b="${2:-$flood_bytes}" -v ms="$1" 'BEGIN { r = b / 1e6 / (ms / 1000); printf(r < 1 ? "%.2f" : "%.1f", r) }'; }
load_average() { cut -d' ' -f1 /proc/loadavg; }

# The client: connected and idle for a few seconds, then the flood; the
# server reports the time from the first packet to the answer of the ping
# sent after the last one.
cat > "$work/flood_script.txt" <<'EOF'
wait_message versioninfo
send kvp key=login kvalue=Zed
send music channel_name=ambient op=CHANNEL_CREATE fadein=2000 fadeout=2000 loop=1
send music channel_name=ambient op=SOFT_START_PLAYOUT filename=music/town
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
client_run() {
  local run=$1 load
  load=$(load_average)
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
  window=$(xdotool search --onlyvisible --name '^Ormhold( - Player .*)?$' | head -1)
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
  audio=$(audio_state)
  ms=$(sed -n 's/.*"flood":{.*"answered":true,"ms":\([0-9]*\)}.*/\1/p' "$dir/record.jsonl")
  [ -n "$ms" ] || { echo "the flood's ping failed" >&2; cat "$dir/record.jsonl" >&2; exit 1; }
  kill -TERM "$client_pid" "$server_pid" 2>/dev/null || true
  wait "$client_pid" "$server_pid" 2>/dev/null || true
  client_rates+=("$(mb_per_s "$ms")")
  echo "ormhold run $run (load average $load): $ms ms, $(mb_per_s "$ms") MB/s;" \
    "resident memory $rss_before MB idle and connected, $rss_after MB after the flood; $audio"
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
}

# The peers over plain telnet. Each starts with a telnet server of its own
# for one flood ($2: the marked flood file) and must answer the end marker;
# $1 is the run's directory. peer_run NAME RUN FLOOD_FILE STARTER: STARTER
# DIR PORT starts the peer and sets $peer_pids; the run's time goes to
# ${NAME}_rates.
peer_run() {
  local name=$1 run=$2 flood_file=$3 starter=$4 load ms pid
  load=$(load_average)
  local dir="$work/$name$run"
  mkdir -p "$dir"
  python3 bench/flood_telnet_server.py "$flood_file" "$dir/port" "flood-answered" \
    > "$dir/result" 2> "$dir/server.log" &
  pids+=("$!")
  wait_for_line "^[0-9]+$" 10 "$dir/port" || { echo "telnet server did not start" >&2; exit 1; }
  peer_pids=()
  "$starter" "$dir" "$(cat "$dir/port")"
  if ! wait_for_line "^[0-9]+$" 600 "$dir/result"; then
    echo "$name did not answer the end marker" >&2
    cat "$dir/server.log" >&2
    exit 1
  fi
  ms=$(cat "$dir/result")
  for pid in "${peer_pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${peer_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  tmux -L "$tmux_socket" kill-session -t "$name$run" 2>/dev/null || true
  local bytes
  bytes=$(( $(stat -c %s "$flood_file") - ${#end_marker} - 1 ))
  eval "${name}_rates+=(\"\$(mb_per_s \"\$ms\" \"\$bytes\")\")"
  echo "$name run $run (load average $load): $ms ms, $(mb_per_s "$ms" "$bytes") MB/s ($bytes bytes)"
}

tintin_start() {
  cat > "$1/flood.tin" <<EOF
#action {^$end_marker\$} {#send {flood-answered}}
#session flood 127.0.0.1 $2
EOF
  (cd "$1" && tmux -L "$tmux_socket" new-session -d -s "tintin$run" -x 160 -y 50 "$tintin -G $1/flood.tin")
}
tf_start() {
  cat > "$1/flood.tf" <<EOF
/def -mregexp -t'^$end_marker\$' flood_end = /send flood-answered
EOF
  (cd "$1" && tmux -L "$tmux_socket" new-session -d -s "tf$run" -x 160 -y 50 "$tinyfugue -f$1/flood.tf 127.0.0.1 $2")
}
# KildClient on an X display of its own, with a saved world (its
# configuration directory holds only that) whose trigger is enabled.
kildclient_start() {
  mkdir -p "$1/config"
  cat > "$1/config/flood.wrl" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE kcworld SYSTEM "kcworld.dtd">
<kcworld>
  <name>flood</name>
  <host>127.0.0.1</host>
  <port>$2</port>
  <charset>UTF-8</charset>
  <proxy type="0" />
  <triggers>
    <trigger name="flood_end" enabled="1">
      <pattern>^$end_marker\$</pattern>
      <action>flood-answered</action>
      <highlight enabled="0" />
    </trigger>
  </triggers>
</kcworld>
EOF
  Xvfb -displayfd 3 -screen 0 1280x1024x24 3> "$1/display" 2> "$1/xvfb.log" &
  peer_pids+=("$!")
  pids+=("$!")
  wait_for_line "^[0-9]+$" 10 "$1/display" || { echo "Xvfb did not start" >&2; exit 1; }
  DISPLAY=":$(cat "$1/display")" HOME="$1" "$kildclient" -c "$1/config" flood > "$1/kildclient.out" 2>&1 &
  peer_pids=("$!" "${peer_pids[@]}")
  pids+=("$!")
}

tintin=$(command -v tt++ || { [ -x /usr/games/tt++ ] && echo /usr/games/tt++; } || true)
tinyfugue=$(command -v tf5 || true)
kildclient=$(command -v kildclient || { [ -x /usr/games/kildclient ] && echo /usr/games/kildclient; } || true)
command -v tmux > /dev/null || tintin="" tinyfugue=""
command -v Xvfb > /dev/null || kildclient=""
tintin_rates=() tf_rates=() kildclient_rates=()
[ -n "$tintin" ] || echo "TinTin++ skipped: install the Debian packages tintin++ and tmux"
[ -n "$tinyfugue" ] || echo "TinyFugue 5 skipped: install the Debian packages tf5 and tmux"
[ -n "$kildclient" ] || echo "KildClient skipped: install the Debian package kildclient"

for run in $(seq "$runs"); do
  client_run "$run"
  [ -z "$tintin" ] || peer_run tintin "$run" "$work/flood_marked.txt" tintin_start
  [ -z "$tinyfugue" ] || peer_run tf "$run" "$work/flood_marked.txt" tf_start
  [ -z "$kildclient" ] || peer_run kildclient "$run" "$work/flood_small_marked.txt" kildclient_start
done

client_median=$(printf '%s\n' "${client_rates[@]}" | median)
echo
echo "Median ormhold:  $client_median MB/s"
summary() { echo "$(printf '%s\n' "$@" | median) and $(printf '%s\n' "$@" | sort -n | tail -1)"; }
if [ ${#flood_echoes[@]} -gt 0 ]; then during="$(summary "${flood_echoes[@]}") ms"; else during="not measured (the flood ended first)"; fi
echo "Key echo, median and worst: idle $(summary "${idle_echoes[@]}") ms; during the flood $during"
peer_summary() {
  local label=$1
  shift
  [ $# -gt 0 ] || return 0
  local m
  m=$(printf '%s\n' "$@" | median)
  echo "Median $label: $m MB/s; ormhold $(awk -v a="$client_median" -v b="$m" 'BEGIN { printf "%.1f", a / b }')x"
}
peer_summary "TinTin++" "${tintin_rates[@]}"
peer_summary "TinyFugue 5" "${tf_rates[@]}"
peer_summary "KildClient ($small_megabytes MB)" "${kildclient_rates[@]}"
