#!/usr/bin/env bash
# Audio dropouts under load: the real client plays the development world's
# town music (looping, on the "ambient" channel, as the world starts it at
# login) and a sound effect every half second into a PulseAudio null sink for
# SECONDS, while BUSY busy loops (`sh -c 'while :; do :; done'`) keep the
# cores busy. Prints the underruns the sound server saw on the client's
# stream in that time (its debug log says "underrun of" for each), the
# latency the stream ran with, the client's processor time and the load
# average. The busy loops start once the music plays and are ended (by
# their process ids) when the time is up.
#
#   bench/audio_underruns.sh [SECONDS] [BUSY]      (defaults: 300 and 2)
#
# Needs a built tree (./test.sh or scripts/build.sh) and the Debian packages
# pulseaudio, pulseaudio-utils and libasound2-plugins.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/bench_helpers.sh
seconds=${1:-300}
busy=${2:-2}
find_built_programs

run_under_display "$0" "$@"

make_scratch_dir underruns
busy_pids=()
extra_cleanup() {
  local pid
  for pid in "${busy_pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
}
start_sound_services debug
[ -n "${pulse_dir:-}" ] || { echo "$audio_note" >&2; exit 1; }
log="$pulse_dir/pulseaudio.log"

# Logged in, the town music, then an effect every 500 ms for the whole time
# and a minute more.
{
  echo "wait_message versioninfo"
  echo "send kvp key=login kvalue=Zed"
  echo "send music channel_name=ambient op=CHANNEL_CREATE fadein=2000 fadeout=2000 loop=1"
  echo "send music channel_name=ambient op=SOFT_START_PLAYOUT filename=music/town"
  effects=(combat/hit combat/miss movement/footstep effects/door)
  for i in $(seq $((2 * seconds + 120))); do
    echo "send sound short_clip_filename=${effects[i % 4]}"
    echo "sleep 500"
  done
} > "$work/script.txt"

"$server" --port 127.0.0.1:0 --script "$work/script.txt" > "$work/server.out" 2> "$work/server.log" &
pids+=("$!")
wait_for_line "listening on" 10 "$work/server.out" || { echo "server did not start" >&2; exit 1; }
start_client "$work/client" "$(server_port "$work/server.out")"
deadline=$((SECONDS + 60))
until xdotool search --name '^Ormhold - Player Zed$' > /dev/null 2>&1; do
  [ $SECONDS -lt $deadline ] || { echo "not logged in" >&2; cat "$work/server.log" >&2; exit 1; }
  sleep 0.1
done
sleep 3  # the music's fade-in and the stream settled
audio=$(audio_state)
echo "$audio"

underruns() { grep -c -i 'underrun of' "$log" || true; }
before=$(underruns)
cpu_before=$(cpu_ticks "$client_pid")
for i in $(seq "$busy"); do
  sh -c 'while :; do :; done' &
  busy_pids+=("$!")
done
load_start=$(cut -d' ' -f1-3 /proc/loadavg)
sleep "$seconds"
load_end=$(cut -d' ' -f1-3 /proc/loadavg)
after=$(underruns)
cpu_after=$(cpu_ticks "$client_pid")
for pid in "${busy_pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
for pid in "${busy_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
busy_pids=()

latency=$(env "${sound_env[@]}" pactl list sink-inputs 2>/dev/null | sed -n 's/^[[:space:]]*\(Buffer Latency\|Sink Latency\): \([0-9]*\) usec.*/\1 \2/p' |
  awk '{ printf "%s%s %.1f ms", (NR > 1 ? ", " : ""), tolower($1 " " $2), $3 / 1000 }')
echo "$(audio_state)"
echo "Stream latency at the end: ${latency:-unknown}"
echo "Client processor time: $(awk -v t=$((cpu_after - cpu_before)) -v hz="$ticks_per_s" -v s="$seconds" \
  'BEGIN { printf "%.1f", 100 * t / hz / s }') % of a core"
echo "Load average: $load_start at the start, $load_end at the end ($busy busy loops)"
echo "Underruns in $seconds s: $((after - before))"
