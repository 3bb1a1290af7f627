#!/usr/bin/env bash
# Measures the launch on a headless desktop with a 10,000-entry history (about 7 MB): time from the start of
# the process to its tray icon docked (as the X server reports it, see bench/probes/DockProbe.cpp), and to
# monitoring started (a copy made once the icon is docked is read by the application: xclip serves one
# request and ends). Prints the median of three runs.
# Usage: scripts/measure-startup.sh [ENTRIES]   (default 10000; TOVANELLE_SKIP_BUILD=1 measures $BUILD_DIR as it is)
set -euo pipefail
cd "$(dirname "$0")/.."
ENTRIES=${1:-10000}
export BUILD_DIR=${BUILD_DIR:-build-release}
[ -n "${TOVANELLE_SKIP_BUILD:-}" ] || BUILD_TYPE=Release scripts/build.sh -DTOVANELLE_BUILD_TESTS=OFF

scripts/headless-desktop.sh bash -s "$(cd "$BUILD_DIR" && pwd)" "$ENTRIES" <<'INSIDE'
set -euo pipefail
BUILD_DIR=$1
ENTRIES=$2
HOME_DIR=$(mktemp -d)
trap 'rm -rf "$HOME_DIR"' EXIT
export XDG_DATA_HOME=$HOME_DIR/data XDG_CONFIG_HOME=$HOME_DIR/config XDG_RUNTIME_DIR=$HOME_DIR/runtime
mkdir -p "$XDG_DATA_HOME/Tovanelle" "$XDG_CONFIG_HOME/app.tovanelle.Tovanelle" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
echo "{\"historyLimit\": $ENTRIES, \"onboardingCompleted\": true}" >"$XDG_CONFIG_HOME/app.tovanelle.Tovanelle/defaults.json"
python3 - "$XDG_DATA_HOME/Tovanelle/history.json" "$ENTRIES" <<'PY'
import hashlib, json, random, sys, uuid
random.seed(7)
words = "alpha quartz nebula river copper lantern meadow signal harbor velvet orbit cinder".split()
records = []
for i in range(int(sys.argv[2])):
    text = f"entry {i} " + " ".join(random.choice(words) for _ in range(random.randint(10, 200)))
    records.append({"id": str(uuid.uuid4()).upper(), "kind": "text", "createdAt": "2030-01-01T00:00:00Z",
                    "pinned": False, "text": text, "hasTextBlob": False, "hasRTF": False, "hasHTML": False,
                    "hasImage": False, "byteSize": len(text.encode()),
                    "contentHash": hashlib.sha256(("text" + text).encode()).hexdigest()})
open(sys.argv[1], "w").write(json.dumps(records, separators=(",", ":")))
PY
echo "history: $ENTRIES entries, $(du -k "$XDG_DATA_HOME/Tovanelle/history.json" | cut -f1) KiB"

now_ms() { date +%s%3N; }
TRAY=() MONITOR=()
for run in 1 2 3; do
    echo -n "" | xclip -selection clipboard -i -loops 0 >/dev/null 2>&1 || true
    # The probe starts the application and returns once the tray has docked its icon, as the X server
    # reports it (the reparenting into the tray and the mapping), and leaves the application running.
    read -r _ APP _ START _ DOCKED < <(timeout 20 "$BUILD_DIR"/bench/tovanelle_dock_probe tovanelle \
        "$BUILD_DIR"/tovanelle 2>/dev/null)
    # Read by the application once monitoring runs: xclip ends after serving that one request.
    printf 'copied at launch %s' "$run" | timeout 20 xclip -selection clipboard -i -loops 1 -quiet >/dev/null 2>&1
    READ=$(now_ms)
    DOCKED=${DOCKED%.*}
    TRAY+=("$DOCKED") MONITOR+=($((READ - START)))
    echo "run $run: tray icon docked after $DOCKED ms, monitoring after $((READ - START)) ms"
    kill "$APP"
    for _ in $(seq 1 100); do kill -0 "$APP" 2>/dev/null || break; sleep 0.05; done
done
median() { printf '%s\n' "$@" | sort -n | sed -n 2p; }
echo "median: tray icon docked $(median "${TRAY[@]}") ms, monitoring started $(median "${MONITOR[@]}") ms"
INSIDE
