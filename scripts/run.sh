#!/usr/bin/env bash
# Installs what is missing, builds the application alone (Release, no tests or benchmarks, in build-run/ or
# $BUILD_DIR) and starts it. Without a display (no $DISPLAY), it runs inside the headless desktop, whose
# home and XDG folders are kept in $BUILD_DIR/desktop (or $TOVANELLE_DESKTOP_DATA) from one run to the next.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build-run}
BUILD_DIR=$BUILD_DIR BUILD_TYPE=Release scripts/build.sh -DTOVANELLE_BUILD_TESTS=OFF -DTOVANELLE_BUILD_BENCH=OFF
if [ -z "${DISPLAY:-}" ]; then
    export HEADLESS_DESKTOP_DATA=${TOVANELLE_DESKTOP_DATA:-$BUILD_DIR/desktop}
    echo "No display: starting Tovanelle inside a headless desktop (Ctrl+C ends it)."
    exec scripts/headless-desktop.sh bash -c 'scripts/install-desktop-entry.sh "$1" && exec "$@"' _ "$BUILD_DIR/tovanelle" "$@"
fi
scripts/install-desktop-entry.sh "$BUILD_DIR/tovanelle"
exec "$BUILD_DIR/tovanelle" "$@"
