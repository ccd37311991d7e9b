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
# to $1/client.out. Sets $client_pid and adds it to $pids.
start_client() {
  mkdir -p "$1/cfg"
  (cd "$1" && exec env -u APPDATA -u USERPROFILE XDG_CONFIG_HOME="$1/cfg" ORMHOLD_GAME_HOST=127.0.0.1 \
    ORMHOLD_GAME_PORT="$2" "$client" > "$1/client.out" 2>&1) &
  client_pid=$!
  pids+=("$client_pid")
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
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  if declare -F extra_cleanup > /dev/null; then extra_cleanup; fi
  wait "${pids[@]}" 2>/dev/null || true
  [ -n "${ORMHOLD_KEEP_SCRATCH:-}" ] || rm -rf "$work"
}
