#!/usr/bin/env bash
# Measures the clipboard monitor on a headless desktop: idle CPU and main-thread wake-ups over 60 s (the
# monitor alone, then the whole application at rest), copy-to-history latency (median / worst of 25), how many
# of ten first copies are kept when a second owner copies 50 ms later, the main loop's longest stall while 10
# and 11 MiB copies are read, and its lateness under an owner that is slow and keeps taking the clipboard again.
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
    --benchmark_filter="BM_Clipboard(CopyToHistory|TwoQuickCopies|LargeTextRead|SlowRetakingOwner)"
TOVANELLE_IDLE_SECONDS=$IDLE QT_QPA_PLATFORM=offscreen "$BUILD_DIR"/bench/tovanelle_bench \
    --benchmark_filter=BM_ClipboardMonitorIdle

# The whole application at rest: CPU time and the main thread's voluntary context switches (one per wake-up
# of its event loop) from /proc over the idle period, after two settling seconds. A returning user's: the
# onboarding window, which watches the permission while it is open, is done.
mkdir -p "$XDG_CONFIG_HOME/app.tovanelle.Tovanelle"
echo '{"onboardingCompleted":true}' >"$XDG_CONFIG_HOME/app.tovanelle.Tovanelle/defaults.json"
"$BUILD_DIR"/tovanelle >/dev/null 2>&1 &
APP=$!
sleep 2
if ! kill -0 "$APP" 2>/dev/null; then
    echo "application did not stay up"; exit 1
fi
ticks() { awk '{print $14 + $15}' "/proc/$APP/stat"; }
wakeups() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$APP/task/$APP/status"; }
HZ=$(getconf CLK_TCK)
START=$(ticks) WAKE_START=$(wakeups)
sleep "$IDLE"
END=$(ticks) WAKE_END=$(wakeups)
kill "$APP"; wait "$APP" 2>/dev/null || true
awk -v a="$START" -v b="$END" -v hz="$HZ" -v s="$IDLE" \
    'BEGIN { printf "application idle CPU over %d s: %.3f %% of one core\n", s, 100 * (b - a) / hz / s }'
awk -v a="$WAKE_START" -v b="$WAKE_END" -v s="$IDLE" \
    'BEGIN { printf "application idle main-thread wake-ups over %d s: %.3f per s\n", s, (b - a) / s }'
INSIDE
