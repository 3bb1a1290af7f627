#!/usr/bin/env bash
# Builds with optimisation and runs the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export BUILD_DIR=${BUILD_DIR:-build-release}
BUILD_TYPE=Release scripts/build.sh -DTOVANELLE_BUILD_TESTS=OFF
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} exec "$BUILD_DIR"/bench/tovanelle_bench "$@"
