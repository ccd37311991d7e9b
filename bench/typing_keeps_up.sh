#!/usr/bin/env bash
# Typing a long line into the real client: xdotool types LENGTH characters
# (words of seven letters and a space) into the input line at one key every
# DELAY_MS milliseconds, then presses Return, while the client is connected to
# the development server under Xvfb. Prints how long after the last key the
# server received the line (the client handles keys in order, so this is how
# far it fell behind), whether it arrived intact (a command is sent as at most
# its first 5,998 bytes), and the client's processor time while the keys were
# typed.
#
#   bench/typing_keeps_up.sh [LENGTH] [DELAY_MS]      (defaults: 7000 and 30)
#
# Needs a built tree (./test.sh or scripts/build.sh). The client has sound as a
# player has it (bench_helpers.sh, start_sound_services); the end says whether
# audio ran.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/bench_helpers.sh
root=$PWD
length=${1:-7000}
delay_ms=${2:-30}
find_built_programs

run_under_display "$0" "$@"

make_scratch_dir typing
start_sound_services


echo "sleep 3600000" > "$work/idle_script.txt"
mkdir -p "$work/cfg"
"$server" --port 127.0.0.1:0 --script "$work/idle_script.txt" --record "$work/record.jsonl" > "$work/server.out" 2>&1 &
pids+=("$!")
wait_for_line "listening on" 10 "$work/server.out" || { echo "server did not start" >&2; exit 1; }
port=$(server_port "$work/server.out")
start_client "$work" "$port"
wait_for_line "authenticated" 60 "$work/server.out" || { echo "client did not connect" >&2; exit 1; }
sleep 3  # let start-up work settle
window=$(xdotool search --onlyvisible --name '^Ormhold$' | head -1)
xdotool mousemove --window "$window" 300 300 windowfocus --sync "$window"

# Words of seven letters and a space, ending in a full stop.
line=$(awk -v n="$length" 'BEGIN { w = "abcdefg "; s = ""; while (length(s) < n - 1) s = s w; print substr(s, 1, n - 1) "." }')
before=$(cpu_ticks "$client_pid")
started=$(now_ms)
xdotool type --delay "$delay_ms" -- "$line"
typed=$(now_ms)
after=$(cpu_ticks "$client_pid")
xdotool key Return
wait_for_line '"text":"abcdefg' 600 "$work/record.jsonl" || { echo "the line never reached the server" >&2; exit 1; }
arrived=$(now_ms)

sent="\"text\":\"${line:0:5998}"
[ ${#line} -le 5998 ] && sent="$sent\\n\""
whole=no
grep -qF "$sent" "$work/record.jsonl" && whole=yes
typing_s=$(awk -v ms=$((typed - started)) 'BEGIN { printf "%.1f", ms / 1000 }')
cpu=$(awk -v t=$((after - before)) -v hz="$ticks_per_s" -v ms=$((typed - started)) \
  'BEGIN { printf "%.1f", 100 * t / hz / (ms / 1000) }')
echo "typed $length characters at one key every $delay_ms ms in $typing_s s"
echo "the line reached the server $((arrived - typed)) ms after the last key (intact: $whole)"
echo "client CPU while typing: $cpu % of a core"
audio_state
