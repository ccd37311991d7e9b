#!/usr/bin/env bash
# The long-session soak: the development server's scenario step `soak` sends
# MESSAGES mixed messages (room and combat text, prompts, map texts, channel
# messages, vitals, enemy, experience, sky and time, sound requests) to the
# real client under Xvfb, in batches of 1,000 that each wait for the answer
# to a ping. Every INTERVAL seconds it prints the client's resident memory,
# open file descriptors and threads against the messages sent so far, then a
# summary. With the scrollback line limit at LINES, memory should level off
# once the displays hold LINES lines, and descriptors and threads stay flat.
#
#   bench/soak.sh [MESSAGES] [LINES] [INTERVAL]     (defaults: 1000000, 500000, 5)
#
# Needs a built tree (./test.sh or scripts/build.sh). Memory is VmRSS in MB
# of 2^20. About 6.5 text lines reach the main display per 10 messages. The
# client has sound as a player has it (bench_helpers.sh, start_sound_services),
# plays the room's music from the start, and the end says whether audio ran.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/bench_helpers.sh
root=$PWD
messages=${1:-1000000}
limit=${2:-500000}
interval=${3:-5}
find_built_programs

run_under_display "$0" "$@"

make_scratch_dir soak
start_sound_services


# A character configuration with the line limit, made current for the start.
config="$work/cfg/Ormhold"
mkdir -p "$config/char_configs"
chmod 700 "$work/cfg" "$config"
cat > "$config/ormhold.cfg" <<EOF
<?xml version="1.0" encoding="ISO-8859-1"?>
<system_config_list>
  <uuid>DFLTsoaksoaksoaksoaksoak</uuid>
  <uuid_create_time>0</uuid_create_time>
  <curr_config>Soak</curr_config>
  <system_audio_enable>1</system_audio_enable>
  <system_music_enable>1</system_music_enable>
</system_config_list>
EOF
cat > "$config/char_configs/Soak.cfg" <<EOF
<single_config>
  <name>Soak</name>
  <scrollback_lines>$limit</scrollback_lines>
</single_config>
EOF

# The room's music as the world starts it at login, then the soak.
cat > "$work/soak_script.txt" <<EOF
wait_message versioninfo
send music channel_name=ambient op=CHANNEL_CREATE fadein=2000 fadeout=2000 loop=1
send music channel_name=ambient op=SOFT_START_PLAYOUT filename=music/town
sleep 4000
timeout 600000
soak $messages 1000
sleep 600000
EOF

"$server" --port 127.0.0.1:0 --script "$work/soak_script.txt" > "$work/server.out" 2> "$work/server.log" &
server_pid=$!
pids+=("$server_pid")
wait_for_line "listening on" 10 "$work/server.out" || { echo "server did not start" >&2; cat "$work/server.log" >&2; exit 1; }
port=$(server_port "$work/server.out")
start_client "$work" "$port"
wait_for_line "authenticated" 60 "$work/server.log" || { echo "client did not connect" >&2; cat "$work/server.log" >&2; exit 1; }

threads() { awk '/^Threads:/ { print $2 }' "/proc/$client_pid/status"; }
fds() { ls "/proc/$client_pid/fd" | wc -l; }
sent() {
  local n
  n=$(grep -o 'soak [0-9]* of' "$work/server.log" | tail -1 | awk '{ print $2 }')
  echo "${n:-0}"
}

echo "Soak: $messages messages, scrollback_lines $limit, a sample every $interval s"
printf '%8s %10s %10s %6s %8s\n' "seconds" "messages" "RSS MB" "fds" "threads"
start=$SECONDS
samples="$work/samples"
: > "$samples"
sample() {
  local line
  line=$(printf '%8d %10d %10s %6d %8d' $((SECONDS - start)) "$(sent)" "$(rss_mb "$client_pid")" "$(fds)" "$(threads)")
  echo "$line"
  echo "$line" >> "$samples"
}
sample
until grep -q "soak $messages of $messages messages answered" "$work/server.log"; do
  if grep -q "soak .* failed\|timed out" "$work/server.log" || ! kill -0 "$client_pid" 2>/dev/null; then
    echo "the soak failed:" >&2
    tail -5 "$work/server.log" >&2
    exit 1
  fi
  sleep "$interval"
  sample
done
sleep 2
sample

echo
grep "soak $messages of $messages" "$work/server.log" | sed 's/^ormhold-devserver: //'
awk -v total="$messages" '
  { rss[NR] = $3; fd[NR] = $4; th[NR] = $5; msg[NR] = $2 }
  END {
    half = 0
    for (i = 1; i <= NR; i++) if (msg[i] >= total / 2 && !half) half = i
    minfd = maxfd = fd[1]; minth = maxth = th[1]; maxrss = rss[1]
    for (i = 1; i <= NR; i++) {
      if (fd[i] < minfd) minfd = fd[i]; if (fd[i] > maxfd) maxfd = fd[i]
      if (th[i] < minth) minth = th[i]; if (th[i] > maxth) maxth = th[i]
      if (rss[i] > maxrss) maxrss = rss[i]
    }
    printf "Resident memory: %s MB at the start, %s MB at half the messages, %s MB at the end, at most %s MB\n", rss[1], rss[half], rss[NR], maxrss
    printf "Open file descriptors: %d to %d; threads: %d to %d\n", minfd, maxfd, minth, maxth
  }' "$samples"
audio_state
kill -TERM "$client_pid" "$server_pid" 2>/dev/null || true
wait "$client_pid" "$server_pid" 2>/dev/null || true
