#!/usr/bin/env bash
# Configures (once) and builds the project into build/ with both cores.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${ORMHOLD_BUILD_DIR:-build}
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${ORMHOLD_CMAKE_ARGS:-}
fi
cmake --build "$build_dir" -j "$(nproc)"
