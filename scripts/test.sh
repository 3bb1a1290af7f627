#!/usr/bin/env bash
# Installs what is missing, checks the formatting and the layering, builds, runs every test (the X11 ones inside the
# headless desktop), then the sanitizer pass (scripts/test-sanitizers.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-format.sh
scripts/check-layers.sh
scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
scripts/headless-desktop.sh ctest --test-dir "$BUILD_DIR" --output-on-failure -j"${JOBS:-$(nproc)}" "$@"
scripts/test-sanitizers.sh
