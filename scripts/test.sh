#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (the X11 ones inside the headless desktop).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
exec scripts/headless-desktop.sh ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" "$@"
