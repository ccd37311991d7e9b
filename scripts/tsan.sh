#!/usr/bin/env bash
# Builds the tests whose code runs on more than one thread with
# ThreadSanitizer (into <build>-tsan) and runs them; any data race or lock
# order inversion fails the run. Not part of test.sh: the instrumented build
# and its slow runs would not fit CI's time. Run it after changing code that
# threads share (name lookup, the event scheduler's intake, notices, the
# audio mixer and playouts, the soundpack updater).
#   scripts/tsan.sh            build and run every test program listed below
#   scripts/tsan.sh PATTERN    only the programs whose name matches PATTERN
set -euo pipefail
cd "$(dirname "$0")/.."

# Test programs, as built by tests/<folder>/CMakeLists.txt.
programs=(
  core/core_thread_test
  core/core_event_scheduler_test
  core/core_logging_test
  net/net_name_lookup_test
  net/net_main_loop_test
  audio/audio_mixer_test
  audio/audio_soundpack_test
  audio/audio_music_playout_test
  audio/audio_music_channel_test
  updater/updater_http_downloader_test
  updater/updater_filesystem_updater_test
  updater/updater_soundpack_updater_test
)
pattern=${1:-.}

scripts/install_deps.sh
build_dir=${ORMHOLD_BUILD_DIR:-build}-tsan
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  # No GUI: the toolkit's own threads are not instrumented and only add noise.
  cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORMHOLD_TSAN=ON \
    -DORMHOLD_BUILD_GUI=OFF ${ORMHOLD_CMAKE_ARGS:-}
fi

selected=()
for program in "${programs[@]}"; do
  if [[ $program =~ $pattern ]]; then selected+=("$program"); fi
done
[ ${#selected[@]} -gt 0 ] || { echo "no test program matches '$pattern'" >&2; exit 2; }

targets=()
for program in "${selected[@]}"; do targets+=("$(basename "$program")"); done
cmake --build "$build_dir" -j "$(nproc)" --target "${targets[@]}"

# The same environment ctest gives every test (tests/CMakeLists.txt): the
# client's start-up connection goes nowhere.
export ORMHOLD_GAME_HOST=127.0.0.1 ORMHOLD_GAME_PORT=9
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
failed=()
for program in "${selected[@]}"; do
  echo "== $program"
  if ! "$build_dir/tests/$program" --gtest_brief=1; then failed+=("$program"); fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "ThreadSanitizer run failed: ${failed[*]}" >&2
  exit 1
fi
echo "ThreadSanitizer run clean: ${#selected[@]} test programs"
