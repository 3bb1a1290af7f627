#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application. Without a display (no $DISPLAY), it runs
# inside the headless desktop instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
if [ -z "${DISPLAY:-}" ]; then
    echo "No display: starting Tovanelle inside a headless desktop (Ctrl+C ends it)."
    exec scripts/headless-desktop.sh bash -c 'scripts/install-desktop-entry.sh "$1" && exec "$@"' _ "$BUILD_DIR/tovanelle" "$@"
fi
scripts/install-desktop-entry.sh "$BUILD_DIR/tovanelle"
exec "$BUILD_DIR/tovanelle" "$@"
