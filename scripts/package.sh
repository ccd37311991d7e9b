#!/usr/bin/env bash
# Builds the Debian package of the client: a Release build in its own build
# directory (default build-package; ORMHOLD_PACKAGE_BUILD_DIR), without tests
# and benchmarks, then `cpack -G DEB`. Prints the package's path.
# Extra CMake arguments (a key set of one's own: -DORMHOLD_KEY_DIR=...) go in ORMHOLD_CMAKE_ARGS.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${ORMHOLD_PACKAGE_BUILD_DIR:-build-package}
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DORMHOLD_BUILD_TESTS=OFF -DORMHOLD_BUILD_BENCH=OFF \
    ${ORMHOLD_CMAKE_ARGS:-}
fi
cmake --build "$build_dir" -j "$(nproc)"
(cd "$build_dir" && cpack -G DEB)
ls "$PWD/$build_dir"/ormhold_*.deb
