# Shell helpers shared by the benchmark scripts; sourced, not run.

# Waits up to $2 seconds for the extended regular expression $1 in file $3.
wait_for_line() {
  local deadline=$((SECONDS + $2))
  until grep -Eq "$1" "$3" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.02
  done
}
# The median of the numbers on standard input, one per line.
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# Milliseconds since the epoch.
now_ms() { date +%s%3N; }
# User plus system time of process $1, in clock ticks ($ticks_per_s a second).
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
ticks_per_s=$(getconf CLK_TCK)
# Resident memory of process $1 in MB of 2^20.
rss_mb() { awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }

# Sets $build_dir, $client and $server to the built client and development
# server; exits with a message when they, or the further programs given
# (paths below the build directory), are not built.
find_built_programs() {
  build_dir=${ORMHOLD_BUILD_DIR:-build}
  client="$PWD/$build_dir/src/app/ormhold"
  server="$PWD/$build_dir/tools/devserver/ormhold-devserver"
  local program
  for program in "$client" "$server" "${@/#/$PWD/$build_dir/}"; do
    [ -x "$program" ] || { echo "missing $program: build first (./test.sh or scripts/build.sh)" >&2; exit 1; }
  done
}

# The port the development server announced in its output file $1.
server_port() { sed -n 's/.*listening on [0-9.]*:\([0-9]*\).*/\1/p' "$1"; }

# Starts the built client in directory $1 against the development server on
# port $2, as a first start: its configuration goes under $1/cfg, its output
# to $1/client.out. Sets $client_pid and adds it to $pids. After
# start_sound_services the client has a sound card and, in its configuration
# directory, the soundpack a returning player has.
start_client() {
  mkdir -p "$1/cfg"
  if [ -n "${soundpack_template:-}" ]; then
    mkdir -p "$1/cfg/Ormhold"
    cp -a "$soundpack_template" "$1/cfg/Ormhold/soundpack"
  fi
  (cd "$1" && exec env -u APPDATA -u USERPROFILE XDG_CONFIG_HOME="$1/cfg" ORMHOLD_GAME_HOST=127.0.0.1 \
    ORMHOLD_GAME_PORT="$2" "${sound_env[@]}" "$client" > "$1/client.out" 2>&1) &
  client_pid=$!
  pids+=("$client_pid")
}

# The sound a player's client has, for the benchmark clients (call after
# make_scratch_dir, before start_client):
#   - a PulseAudio server of the script's own with a null sink "cap" (real-time
#     playback without a sound card: PortAudio, ALSA's pulse plugin, the sink),
#     its log in $work/pulse/pulseaudio.log at the level $1 (default notice;
#     debug shows every underrun);
#   - the development soundpack published on a loopback web server, so that
#     the updater asks loopback, never the real web host, and downloaded
#     once by a first client into $soundpack_template, which start_client
#     copies into each client's configuration: the updater then finds nothing
#     to fetch and the music is there at login, as for a returning player.
# Sets $sound_env (the client's extra environment) and $audio_note. Without
# pulseaudio, pactl and parec the clients run with no sound device (start-up
# then turns sound off), and $audio_note says so.
sound_env=()
audio_note="audio: off (no sound device)"
start_sound_services() {
  local level=${1:-notice}
  if ! command -v pulseaudio > /dev/null || ! command -v pactl > /dev/null || ! command -v parec > /dev/null; then
    audio_note="audio: off (install pulseaudio pulseaudio-utils libasound2-plugins for the null sink)"
    return 0
  fi
  local tools="$PWD/$build_dir/tools"
  [ -x "$tools/soundpack/ormhold-soundpack" ] && [ -x "$tools/soundpack_list/ormhold-soundpack-list" ] ||
    { echo "missing the soundpack tools: build first" >&2; exit 1; }
  pulse_dir="$work/pulse"
  mkdir -p "$pulse_dir/run"
  chmod 700 "$pulse_dir/run"
  printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' > "$pulse_dir/.asoundrc"
  sound_env=(HOME="$pulse_dir" XDG_RUNTIME_DIR="$pulse_dir/run" PULSE_SERVER="unix:$pulse_dir/run/native")
  env "${sound_env[@]}" pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-level="$level" --log-time=1 \
    -L "module-null-sink sink_name=cap rate=44100" \
    -L "module-native-protocol-unix socket=$pulse_dir/run/native auth-anonymous=1" > "$pulse_dir/pulseaudio.log" 2>&1 &
  pids+=("$!")
  local deadline=$((SECONDS + 30))
  until [ -S "$pulse_dir/run/native" ] && env "${sound_env[@]}" pactl set-default-sink cap 2> /dev/null; do
    [ $SECONDS -lt $deadline ] || { echo "pulseaudio did not start" >&2; cat "$pulse_dir/pulseaudio.log" >&2; exit 1; }
    sleep 0.1
  done

  local site="$work/soundpack-site"
  scripts/publish_soundpack.sh "$PWD/$build_dir" "$site" > /dev/null
  python3 -u -m http.server --bind 127.0.0.1 --directory "$site" 0 > "$work/soundpack-web.log" 2>&1 &
  pids+=("$!")
  wait_for_line "port [0-9]+" 10 "$work/soundpack-web.log" || { echo "web server did not start" >&2; exit 1; }
  local web_port
  web_port=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$work/soundpack-web.log" | head -1)
  sound_env+=(ORMHOLD_SOUNDPACK_HOST=127.0.0.1 ORMHOLD_SOUNDPACK_PORT="$web_port")

  # The first start downloads every sound the list names.
  local warm="$work/soundpack-download" names
  names=$(find "$site/soundpack" -name '*.ogg' | wc -l)
  mkdir -p "$warm"
  echo "sleep 600000" > "$warm/script.txt"
  "$server" --port 127.0.0.1:0 --script "$warm/script.txt" > "$warm/server.out" 2> "$warm/server.log" &
  local warm_server=$!
  pids+=("$warm_server")
  wait_for_line "listening on" 10 "$warm/server.out" || { echo "server did not start" >&2; exit 1; }
  start_client "$warm" "$(server_port "$warm/server.out")"
  deadline=$((SECONDS + 120))
  until [ "$(grep -c '\.ogg$' "$warm/cfg/Ormhold/soundpack/update_manifest.lst" 2> /dev/null)" = "$names" ]; do
    [ $SECONDS -lt $deadline ] || { echo "the soundpack did not download" >&2; exit 1; }
    sleep 0.2
  done
  kill -TERM "$client_pid" "$warm_server" 2> /dev/null || true
  wait "$client_pid" "$warm_server" 2> /dev/null || true
  soundpack_template="$warm/cfg/Ormhold/soundpack"
  audio_note="audio: on (PulseAudio null sink, soundpack from loopback)"
}

# Whether sound ran while the client plays (after start_sound_services): its
# output stream on the sink, and the loudest sample the sink played over one
# second (0: silence).
audio_state() {
  [ -n "${pulse_dir:-}" ] || { echo "$audio_note"; return; }
  local streams peak
  streams=$(env "${sound_env[@]}" pactl list short sink-inputs 2> /dev/null | wc -l)
  env "${sound_env[@]}" timeout 1 parec -d cap.monitor --format=s16le --rate=44100 --channels=2 \
    > "$work/audio-probe.raw" 2> /dev/null || true
  peak=$(python3 -c 'import sys, array; a = array.array("h"); d = open(sys.argv[1], "rb").read(); a.frombytes(d[:len(d) // 2 * 2]); print(max((abs(v) for v in a), default=0))' "$work/audio-probe.raw")
  if [ "$streams" -gt 0 ]; then echo "audio ran: $streams output stream(s), loudest sample $peak of 32767 over 1 s"
  else echo "audio did not run: no output stream on the sink"; fi
}

# Without a display, runs the script again under a virtual one:
#   run_under_display "$0" "$@"
run_under_display() {
  [ -n "${DISPLAY:-}" ] || exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
}

# Makes the scratch directory $work (/tmp/ormhold-NAME.XXXXXX) and removes it
# at exit, after killing every process whose id the script added to $pids
# and running the script's own `extra_cleanup`, if it defines one.
# ORMHOLD_KEEP_SCRATCH=1 keeps the directory (logs, the client's output) to look at.
make_scratch_dir() {
  work=$(mktemp -d "/tmp/ormhold-$1.XXXXXX")
  pids=()
  trap scratch_cleanup EXIT
}
scratch_cleanup() {
  local pid
  # Out of the job table first, so the shell does not report each kill.
  disown -a 2>/dev/null || true
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  if declare -F extra_cleanup > /dev/null; then extra_cleanup; fi
  wait "${pids[@]}" 2>/dev/null || true
  [ -n "${ORMHOLD_KEEP_SCRATCH:-}" ] || rm -rf "$work"
}
