#!/usr/bin/env bash
# Builds the fuzz targets and runs one of them, or all in turn, for a time:
#   scripts/fuzz.sh TARGET|all SECONDS
# TARGET is a name from fuzz/ (line_framer, xml_reader, ...); `scripts/fuzz.sh list`
# lists them. The build (clang, libFuzzer, AddressSanitizer, UBSan) goes to
# $ORMHOLD_FUZZ_BUILD_DIR, default build-fuzz. Each target starts from its seeds
# in fuzz/corpus/<target>/ (read, never written) and the inputs of earlier runs
# in <build>/corpus/<target>/, where new inputs go. A crash, a leak, undefined
# behaviour, a timeout or a failed check is saved under <build>/artifacts/<target>/
# and makes the script fail; so does a target of fuzz/ that was not built.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build_dir=${ORMHOLD_FUZZ_BUILD_DIR:-build-fuzz}
case "$build_dir" in /*) ;; *) build_dir="$root/$build_dir" ;; esac

targets() { ls fuzz/*_fuzz.cpp | sed 's|fuzz/||; s|_fuzz\.cpp$||'; }

if [ "${1:-}" = list ]; then targets; exit 0; fi
if [ $# -ne 2 ]; then
  echo "usage: scripts/fuzz.sh TARGET|all SECONDS   (scripts/fuzz.sh list: the targets)" >&2
  exit 2
fi
which=$1
seconds=$2

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORMHOLD_FUZZ=ON -DORMHOLD_BUILD_TESTS=OFF -DORMHOLD_BUILD_GUI=OFF
fi
if [ "$which" = all ]; then
  list=$(targets)
  build_target=ormhold_fuzzers
elif targets | grep -qx "$which"; then
  list=$which
  build_target=${which}_fuzz
else
  echo "fuzz: no target '$which' (scripts/fuzz.sh list)" >&2
  exit 2
fi
cmake --build "$build_dir" -j "$(nproc)" --target "$build_target"

status=0
for target in $list; do
  program="$build_dir/fuzz/${target}_fuzz"
  if [ ! -x "$program" ]; then
    # Its source is in fuzz/, so it should have been built: not fuzzing it is a failure.
    echo "fuzz: $target was not built (is it in fuzz/CMakeLists.txt?)" >&2
    status=1
    continue
  fi
  corpus="$build_dir/corpus/$target"
  artifacts="$build_dir/artifacts/$target"
  mkdir -p "$corpus" "$artifacts" "$root/fuzz/corpus/$target"
  echo "fuzz: $target for $seconds s"
  # Undefined behaviour and leaks abort the run like a crash does.
  if ! UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      "$program" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$artifacts/" "$corpus" "$root/fuzz/corpus/$target" \
      > "$build_dir/$target.log" 2>&1; then
    echo "fuzz: $target FAILED; the input is in $artifacts/, the log is $build_dir/$target.log" >&2
    tail -n 40 "$build_dir/$target.log" >&2
    status=1
  else
    grep -E '^(Done|stat::number_of_executed_units)' "$build_dir/$target.log" | sed "s/^/fuzz: $target: /"
  fi
done
exit $status
