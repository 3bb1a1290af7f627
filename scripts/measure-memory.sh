#!/usr/bin/env bash
# Measures the private memory (USS: Private_Clean + Private_Dirty of /proc/PID/smaps_rollup) of the built
# application on a headless desktop, from outside: with an empty history, with 10,000 texts at rest, after the
# first palette opening, after 25 copies one second apart (each saved on its own), and after 12 copies 0.3 s apart
# (a few saves). The texts: three quarters 4-128 bytes, a fifth 128 B-2 KiB, one in twenty 2-8 KiB (log-uniform
# within each band; about 3.9 MB of text, a 7.2 MB file), from seven applications, one in twenty pinned.
# Each figure also comes as the process's anonymous memory ("Anonymous": heap and stacks), which other processes
# cannot change: the USS of a process counts a library's pages only while no other process maps them, so it moves
# with whatever else runs on the machine.
# Usage: scripts/measure-memory.sh [ROUNDS] [ENTRIES]   (defaults 3 and 10000; prints each round and medians)
set -euo pipefail
cd "$(dirname "$0")/.."
ROUNDS=${1:-3}
ENTRIES=${2:-10000}
export BUILD_DIR=${BUILD_DIR:-build-release}
[ -n "${TOVANELLE_SKIP_BUILD:-}" ] || BUILD_TYPE=Release scripts/build.sh -DTOVANELLE_BUILD_TESTS=OFF

scripts/headless-desktop.sh bash -s "$(cd "$BUILD_DIR" && pwd)" "$ROUNDS" "$ENTRIES" <<'INSIDE'
set -euo pipefail
APP_BIN=$1/tovanelle
ROUNDS=$2
ENTRIES=$3

write_history() { # DIR COUNT
    mkdir -p "$1"
    python3 - "$1/history.json" "$2" <<'PY'
import datetime, hashlib, json, math, random, sys, uuid
vocabulary = ["the", "of", "and", "clip", "board", "copy", "paste", "window", "struct", "return", "const",
              "value", "Lorem", "ipsum", "dolor", "sit", "amet", "https://example.org/path", "function",
              "QString", "Meeting", "notes", "release", "build", "error:", "warning:", "include", "TODO",
              "address", "invoice", "2026-03-01", "password?", "Straße", "naïve", "日本語", "données", "quartz",
              "nebula", "0xDEADBEEF", "x", "{", "}", ";"]
rnd = random.Random(20260301)
def log_uniform(low, high):
    return math.exp(math.log(low) + rnd.random() * (math.log(high) - math.log(low)))
def length():
    band = rnd.randrange(100)
    if band < 75:
        return int(log_uniform(4, 128))
    if band < 95:
        return int(log_uniform(128, 2048))
    return int(log_uniform(2048, 8192))
def words(size):
    out, used = [], 0
    while used < size:
        word = rnd.choice(vocabulary)
        out.append(word + ("\n" if rnd.randrange(12) == 0 else " "))
        used += len(word.encode()) + 1
    return "".join(out)
now = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
items, text_bytes = [], 0
for i in range(int(sys.argv[2])):
    text = words(length())
    kind = "link" if i % 17 == 0 else "text"
    text_bytes += len(text.encode())
    items.append({
        "id": str(uuid.UUID(int=rnd.getrandbits(128), version=4)).upper(),
        "kind": kind,
        "createdAt": (now - datetime.timedelta(seconds=60 * i)).strftime("%Y-%m-%dT%H:%M:%SZ"),
        "sourceAppBundleID": "org.example.App%d" % (i % 7),
        "sourceAppName": "App %d" % (i % 7),
        "pinned": i % 20 == 0,
        "text": text,
        "hasTextBlob": False, "hasRTF": False, "hasHTML": False, "hasImage": False,
        "byteSize": len(text.encode()),
        "charCount": len(text),
        "contentHash": hashlib.sha256((kind + text).encode()).hexdigest(),
    })
json.dump(items, open(sys.argv[1], "w", encoding="utf-8"), ensure_ascii=False, separators=(",", ":"))
print("%.1f" % (text_bytes / 1e6))
PY
}

uss_kb() { awk '/^Private_(Clean|Dirty):/ { s += $2 } END { print s }' "/proc/$1/smaps_rollup"; }
anon_kb() { awk '/^Anonymous:/ { print $2 }' "/proc/$1/smaps_rollup"; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

start_app() { # ENTRIES
    rm -rf "$XDG_DATA_HOME/Tovanelle" "$XDG_CONFIG_HOME/app.tovanelle.Tovanelle"
    mkdir -p "$XDG_DATA_HOME/Tovanelle" "$XDG_CONFIG_HOME/app.tovanelle.Tovanelle"
    TEXT_MB=0
    [ "$1" -eq 0 ] || TEXT_MB=$(write_history "$XDG_DATA_HOME/Tovanelle" "$1")
    echo "{\"historyLimit\":$(($1 + 100)),\"historyRetentionDays\":0,\"onboardingCompleted\":true}" \
        >"$XDG_CONFIG_HOME/app.tovanelle.Tovanelle/defaults.json"
    "$APP_BIN" >/dev/null 2>&1 &
    APP=$!
    sleep 4
    kill -0 "$APP" 2>/dev/null || { echo "application did not stay up"; exit 1; }
}

# Copies COUNT texts from another client, DELAY seconds apart, then waits for the last save to be written.
copy_texts() { # COUNT DELAY TAG
    for i in $(seq 1 "$1"); do
        printf 'copied text %s %s with a few words in it' "$3" "$i" | xclip -selection clipboard -i
        sleep "$2"
    done
    sleep 3
}

EMPTY=() REST=() PALETTE=() SAVED=() QUICK=() AEMPTY=() AREST=() APALETTE=() ASAVED=() AQUICK=()
for round in $(seq 1 "$ROUNDS"); do
    start_app 0
    empty=$(uss_kb "$APP") aempty=$(anon_kb "$APP")
    kill "$APP"; wait "$APP" 2>/dev/null || true

    start_app "$ENTRIES"
    file_kb=$(du -k "$XDG_DATA_HOME/Tovanelle/history.json" | cut -f1)
    rest=$(uss_kb "$APP") arest=$(anon_kb "$APP")
    xdotool key --clearmodifiers ctrl+shift+v
    xdotool search --sync --onlyvisible --name '^Tovanelle$' >/dev/null
    sleep 1.5
    xdotool key --clearmodifiers Escape
    sleep 1
    palette=$(uss_kb "$APP") apalette=$(anon_kb "$APP")
    copy_texts 25 1 "round $round"
    saved=$(uss_kb "$APP") asaved=$(anon_kb "$APP")
    copy_texts 12 0.3 "quick $round"
    quick=$(uss_kb "$APP") aquick=$(anon_kb "$APP")
    kill "$APP"; wait "$APP" 2>/dev/null || true

    printf 'round %d: USS empty %s MB; %d entries (%s MB of text, %s MB file): %s MB at rest, %s MB after the palette, ' \
        "$round" "$(mb "$empty")" "$ENTRIES" "$TEXT_MB" "$(mb "$file_kb")" "$(mb "$rest")" "$(mb "$palette")"
    printf '%s MB after 25 saved copies (%+.1f), %s MB after 12 quick copies (%+.1f)\n' "$(mb "$saved")" \
        "$(echo "($saved - $palette) / 1024" | bc -l)" "$(mb "$quick")" "$(echo "($quick - $saved) / 1024" | bc -l)"
    printf '         anonymous: empty %s MB, at rest %s MB, after the palette %s MB, after 25 saved copies %s MB, after 12 quick copies %s MB\n' \
        "$(mb "$aempty")" "$(mb "$arest")" "$(mb "$apalette")" "$(mb "$asaved")" "$(mb "$aquick")"
    EMPTY+=("$empty") REST+=("$rest") PALETTE+=("$palette") SAVED+=("$((saved - palette))") QUICK+=("$((quick - saved))")
    AEMPTY+=("$aempty") AREST+=("$arest") APALETTE+=("$apalette") ASAVED+=("$((asaved - apalette))") AQUICK+=("$((aquick - asaved))")
done
m() { printf '%s\n' "$@" | median; }
printf 'medians of %d rounds: USS empty %s MB, at rest %s MB (entries: %s MB), after the palette %s MB; ' "$ROUNDS" \
    "$(mb "$(m "${EMPTY[@]}")")" "$(mb "$(m "${REST[@]}")")" "$(mb "$(($(m "${REST[@]}") - $(m "${EMPTY[@]}")))")" \
    "$(mb "$(m "${PALETTE[@]}")")"
printf '25 saved copies %+.1f MB, 12 quick copies %+.1f MB\n' "$(echo "$(m "${SAVED[@]}") / 1024" | bc -l)" \
    "$(echo "$(m "${QUICK[@]}") / 1024" | bc -l)"
printf 'anonymous, medians: empty %s MB, at rest %s MB (entries: %s MB), after the palette %s MB; ' \
    "$(mb "$(m "${AEMPTY[@]}")")" "$(mb "$(m "${AREST[@]}")")" "$(mb "$(($(m "${AREST[@]}") - $(m "${AEMPTY[@]}")))")" \
    "$(mb "$(m "${APALETTE[@]}")")"
printf '25 saved copies %+.1f MB, 12 quick copies %+.1f MB\n' "$(echo "$(m "${ASAVED[@]}") / 1024" | bc -l)" \
    "$(echo "$(m "${AQUICK[@]}") / 1024" | bc -l)"
INSIDE
