#!/usr/bin/env bash
# Takes a screenshot of the open palette over another application's window on a private headless desktop.
#   scripts/screenshot-palette.sh [OUTPUT.png]      (default: palette.png; BUILD_DIR defaults to build)
# Needs a build with the tests (for the helper window): BUILD_DIR=build scripts/build.sh
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
OUT=$(realpath -m "${1:-palette.png}")
BUILD=$(realpath -m "${BUILD_DIR:-$HERE/../build}")

if [ "${TOVANELLE_SHOT_INSIDE:-}" != 1 ]; then
    TOVANELLE_SHOT_INSIDE=1 exec "$HERE/headless-desktop.sh" "$0" "$OUT"
fi

PIDS=()
cleanup() {
    for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do kill "${PIDS[$i]}" 2>/dev/null || true; done
    for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

# Another application in front: a window with a text field.
"$BUILD/tests/tovanelle_test_textfield" >/dev/null &
PIDS+=($!)
"$BUILD/tovanelle" &
PIDS+=($!)
sleep 2
# Large enough for the palette to open over it.
xdotool search --sync --name '^Tovanelle test field$' windowmove --sync 120 60 windowsize --sync 1360 860

# A few entries of different kinds, copied the way other applications copy.
copy() { # TARGET TEXT
    printf '%s' "$2" | xclip -quiet -selection clipboard -t "$1" -i >/dev/null 2>&1 &
    PIDS+=($!)
    sleep 1.7
}
convert -size 480x300 gradient:'#3A7BD5-#F2C94C' png:- | xclip -quiet -selection clipboard -t image/png -i >/dev/null 2>&1 &
PIDS+=($!)
sleep 1.7
copy UTF8_STRING "Meeting notes: ship the palette on Friday"
copy UTF8_STRING "https://example.org/releases/palette"
copy UTF8_STRING "#3A7BD5"
copy UTF8_STRING "git rebase main && scripts/build.sh"
printf 'file://%s\n' "$HERE/build.sh" | xclip -quiet -selection clipboard -t text/uri-list -i >/dev/null 2>&1 &
PIDS+=($!)
sleep 1.7
copy UTF8_STRING "The quick brown fox jumps over the lazy dog. Pack my box with five dozen liquor jugs."

xdotool key --clearmodifiers ctrl+shift+v
sleep 1.5
import -window root "$OUT"
echo "$OUT"
