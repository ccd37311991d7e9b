#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test three ways:
#   1. the normal build ($ORMHOLD_BUILD_DIR, default build/);
#   2. the same libraries and tests under AddressSanitizer and UBSan
#      (<build>-asan; undefined behaviour fails the test);
#   3. every fuzz target for a few seconds on its seed corpus (<build>-fuzz,
#      clang and libFuzzer), so an input that once crashed a parser fails here.
# Window tests (label gui) each run on a virtual X display of their own
# (tests/support/own_display.sh), so they run side by side; the few other
# tests that open a window share the one xvfb-run gives.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install_deps.sh
scripts/build.sh

build_dir=${ORMHOLD_BUILD_DIR:-build}
xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24")

(cd "$build_dir" && "${xvfb[@]}" ctest --output-on-failure -j "$(nproc)" --timeout 600)

asan_dir=${build_dir}-asan
# The benchmarks are not run here, so the sanitizer build leaves them out.
ORMHOLD_BUILD_DIR=$asan_dir ORMHOLD_CMAKE_ARGS="${ORMHOLD_CMAKE_ARGS:-} -DORMHOLD_SANITIZE=ON -DORMHOLD_BUILD_BENCH=OFF" \
  scripts/build.sh
# Window tests run without leak detection: the toolkit keeps allocations
# for the life of the process that the leak checker would report.
(cd "$asan_dir" &&
  "${xvfb[@]}" ctest --output-on-failure -j "$(nproc)" --timeout 900 -L unit &&
  ASAN_OPTIONS=detect_leaks=0 "${xvfb[@]}" ctest --output-on-failure -j "$(nproc)" --timeout 900 -L gui)

ORMHOLD_FUZZ_BUILD_DIR=${build_dir}-fuzz scripts/fuzz.sh all 5
