#!/usr/bin/env bash
# Measures the clipboard monitor on a headless desktop: idle CPU over 60 s (the monitor alone, then the
# whole application at rest), copy-to-history latency, the main loop's longest stall while 10 and 11 MiB copies
# are read, and its lateness under an owner that is slow and keeps taking the clipboard again.
# Usage: scripts/measure-clipboard.sh [SECONDS_IDLE]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
IDLE=${1:-60}
export BUILD_DIR=${BUILD_DIR:-build-release}
BUILD_TYPE=Release scripts/build.sh -DTOVANELLE_BUILD_TESTS=OFF

scripts/headless-desktop.sh bash -s "$BUILD_DIR" "$IDLE" <<'INSIDE'
set -euo pipefail
BUILD_DIR=$1
IDLE=$2
QT_QPA_PLATFORM=offscreen "$BUILD_DIR"/bench/tovanelle_bench \
    --benchmark_filter="BM_Clipboard(CopyToHistory|LargeTextRead|SlowRetakingOwner)"
TOVANELLE_IDLE_SECONDS=$IDLE QT_QPA_PLATFORM=offscreen "$BUILD_DIR"/bench/tovanelle_bench \
    --benchmark_filter=BM_ClipboardMonitorIdle

# The whole application at rest: CPU time from /proc over the idle period, after a settling second.
"$BUILD_DIR"/tovanelle >/dev/null 2>&1 &
APP=$!
sleep 2
if ! kill -0 "$APP" 2>/dev/null; then
    echo "application did not stay up"; exit 1
fi
ticks() { awk '{print $14 + $15}' "/proc/$APP/stat"; }
HZ=$(getconf CLK_TCK)
START=$(ticks)
sleep "$IDLE"
END=$(ticks)
kill "$APP"; wait "$APP" 2>/dev/null || true
awk -v a="$START" -v b="$END" -v hz="$HZ" -v s="$IDLE" \
    'BEGIN { printf "application idle CPU over %d s: %.3f %% of one core\n", s, 100 * (b - a) / hz / s }'
INSIDE
