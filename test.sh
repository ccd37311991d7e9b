#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Tests that open
# windows get a virtual X display from xvfb-run.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install_deps.sh
scripts/build.sh

build_dir=${ORMHOLD_BUILD_DIR:-build}
cd "$build_dir"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --output-on-failure -j "$(nproc)" --timeout 600
