#!/usr/bin/env bash
# Measures the palette of the built application over a history of 10,000 texts on a headless desktop:
# the resident memory before and after the first opening, and for the openings after it the time from
# the hot key (sent with xdotool, its start included) to the palette window's MapNotify (watched with xev).
# Usage: scripts/measure-palette.sh [ROUNDS] [OPENINGS]   (defaults 3 and 15; prints each round and medians)
set -euo pipefail
cd "$(dirname "$0")/.."
ROUNDS=${1:-3}
OPENINGS=${2:-15}
export BUILD_DIR=${BUILD_DIR:-build-release}
[ -n "${TOVANELLE_SKIP_BUILD:-}" ] || BUILD_TYPE=Release scripts/build.sh -DTOVANELLE_BUILD_TESTS=OFF

scripts/headless-desktop.sh bash -s "$(cd "$BUILD_DIR" && pwd)" "$ROUNDS" "$OPENINGS" <<'INSIDE'
set -euo pipefail
APP_BIN=$1/tovanelle
ROUNDS=$2
OPENINGS=$3

# Texts of a few words, one in twenty a link, one in 97 pinned, from five applications, 5 s apart.
write_history() { # DIR
    mkdir -p "$1"
    python3 - "$1/history.json" <<'PY'
import datetime, hashlib, json, random, sys, uuid
words = ["meeting", "notes", "invoice", "release", "palette", "review",
         "draft", "budget", "travel", "search", "ticket", "launch"]
rnd = random.Random(7)
now = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
items = []
for i in range(10000):
    text = " ".join(rnd.choice(words) for _ in range(3 + rnd.randrange(20))) + " " + str(i)
    kind = "text"
    if i % 20 == 0:
        kind, text = "link", "https://example.org/" + text.replace(" ", "/")
    items.append({
        "id": str(uuid.UUID(int=rnd.getrandbits(128), version=4)).upper(),
        "kind": kind,
        "createdAt": (now - datetime.timedelta(seconds=5 * i)).strftime("%Y-%m-%dT%H:%M:%SZ"),
        "sourceAppBundleID": "org.example.App%d" % (i % 5),
        "sourceAppName": "App %d" % (i % 5),
        "pinned": i % 97 == 0,
        "text": text,
        "hasTextBlob": False, "hasRTF": False, "hasHTML": False, "hasImage": False,
        "byteSize": len(text.encode()),
        "charCount": len(text),
        "contentHash": hashlib.sha256((kind + text).encode()).hexdigest(),
    })
json.dump(items, open(sys.argv[1], "w"), separators=(",", ":"))
PY
}

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Waits for a line matching PATTERN in FILE after line START; prints the time it carries (µs).
wait_event() { # FILE START PATTERN
    for _ in $(seq 1 400); do
        local hit
        hit=$(tail -n +"$(($2 + 1))" "$1" | grep -m1 "$3" || true)
        if [ -n "$hit" ]; then echo "${hit%% *}"; return 0; fi
        sleep 0.01
    done
    echo "no $3 seen" >&2
    return 1
}

ALL_FIRST=()
ALL_LATER=()
for round in $(seq 1 "$ROUNDS"); do
    rm -rf "$XDG_DATA_HOME/Tovanelle" "$XDG_CONFIG_HOME/app.tovanelle.Tovanelle"
    write_history "$XDG_DATA_HOME/Tovanelle"
    mkdir -p "$XDG_CONFIG_HOME/app.tovanelle.Tovanelle"
    echo '{"historyLimit":10000,"historyRetentionDays":0,"onboardingCompleted":true}' >"$XDG_CONFIG_HOME/app.tovanelle.Tovanelle/defaults.json"

    "$APP_BIN" >/dev/null 2>&1 &
    APP=$!
    sleep 3
    kill -0 "$APP" 2>/dev/null || { echo "application did not stay up"; exit 1; }
    BEFORE=$(rss_kb "$APP")
    xdotool key --clearmodifiers ctrl+shift+v
    WIN=$(xdotool search --sync --onlyvisible --name '^Tovanelle$' | head -n1)
    sleep 1.5
    AFTER=$(rss_kb "$APP")
    xdotool key --clearmodifiers Escape
    sleep 0.5

    # Every line of the watcher carries the moment it arrived.
    EVENTS=$(mktemp)
    stdbuf -oL xev -id "$WIN" -event structure > >(while IFS= read -r line; do echo "${EPOCHREALTIME/./} $line"; done >"$EVENTS") &
    WATCH=$!
    sleep 0.5
    LATER=()
    for _ in $(seq 1 "$OPENINGS"); do
        start=$(wc -l <"$EVENTS")
        t0=${EPOCHREALTIME/./}
        xdotool key --clearmodifiers ctrl+shift+v
        t1=$(wait_event "$EVENTS" "$start" "MapNotify")
        LATER+=($(((t1 - t0) / 100)))
        sleep 0.4
        start=$(wc -l <"$EVENTS")
        xdotool key --clearmodifiers Escape
        wait_event "$EVENTS" "$start" "UnmapNotify" >/dev/null
        sleep 0.4
    done
    kill "$WATCH" 2>/dev/null || true
    kill "$APP"; wait "$APP" 2>/dev/null || true
    rm -f "$EVENTS"

    # Tenths of a millisecond, so the median of an even count stays exact.
    later=$(printf '%s\n' "${LATER[@]}" | median)
    printf 'round %d: RSS %.1f MB before, %.1f MB after the first opening (+%.1f MB); later openings median %.1f ms (%s)\n' \
        "$round" "$(echo "$BEFORE / 1024" | bc -l)" "$(echo "$AFTER / 1024" | bc -l)" \
        "$(echo "($AFTER - $BEFORE) / 1024" | bc -l)" "$(echo "$later / 10" | bc -l)" \
        "$(printf '%s ' "${LATER[@]}" | awk '{ for (i = 1; i <= NF; i++) printf "%.1f ", $i / 10 }')"
    ALL_FIRST+=("$AFTER $((AFTER - BEFORE))")
    ALL_LATER+=("$later")
done
printf 'medians of %d rounds: RSS after the first opening %.1f MB (+%.1f MB); later openings %.1f ms\n' "$ROUNDS" \
    "$(printf '%s\n' "${ALL_FIRST[@]}" | awk '{ print $1 }' | median | awk '{ print $1 / 1024 }')" \
    "$(printf '%s\n' "${ALL_FIRST[@]}" | awk '{ print $2 }' | median | awk '{ print $1 / 1024 }')" \
    "$(printf '%s\n' "${ALL_LATER[@]}" | median | awk '{ print $1 / 10 }')"
INSIDE
