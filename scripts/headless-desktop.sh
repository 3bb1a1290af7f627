#!/usr/bin/env bash
# Runs a command inside a private headless desktop: Xvfb on a free display, jwm (active-window hints and a
# system tray), a private D-Bus session with an unlocked Secret Service keyring, and fresh XDG folders.
# Every process started here is ended by its PID when the command ends. Exits with the command's status.
# HEADLESS_DESKTOP_DATA=DIR keeps the home and XDG data, config and cache folders in DIR (made when missing,
# reused next time, left in place at the end) instead of fresh ones that are discarded, and announces the
# display and DIR on stderr, so that one's own tools can reach the desktop (DISPLAY=:N xclip ...).
set -euo pipefail

if [ "${1:-}" != "--inside" ]; then
    [ $# -ge 1 ] || { echo "usage: $0 COMMAND [ARGS...]" >&2; exit 2; }
    HERE=$(cd "$(dirname "$0")" && pwd)
    # A private session bus; the rest starts inside it.
    exec dbus-run-session -- "$HERE/headless-desktop.sh" --inside "$@"
fi
shift

ROOT=$(mktemp -d /tmp/tovanelle-desktop.XXXXXX)
KEPT=${HEADLESS_DESKTOP_DATA:-}
if [ -n "$KEPT" ]; then
    mkdir -p "$KEPT"
    KEPT=$(cd "$KEPT" && pwd)
fi
PIDS=()
cleanup() {
    for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do kill "${PIDS[$i]}" 2>/dev/null || true; done
    for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$ROOT"
    [ -z "$KEPT" ] || echo "Headless desktop ended; its data stays in $KEPT" >&2
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export HOME="${KEPT:-$ROOT}/home"
export XDG_DATA_HOME="$HOME/.local/share"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_CACHE_HOME="$HOME/.cache"
export XDG_RUNTIME_DIR="$ROOT/runtime"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# Xvfb picks a free display and reports it on a file descriptor. -noreset: by default the server resets when
# its last client leaves, so the readiness probe's disconnect would reset it just as jwm connects, and on a
# loaded machine jwm's connection fell into that reset ("could not open display").
exec 3>"$ROOT/display"
Xvfb -displayfd 3 -noreset -screen 0 1600x1000x24 -nolisten tcp +extension XFIXES +extension XTEST >"$ROOT/xvfb.log" 2>&1 &
PIDS+=($!)
exec 3>&-
for _ in $(seq 1 100); do [ -s "$ROOT/display" ] && break; sleep 0.05; done
[ -s "$ROOT/display" ] || { echo "Xvfb did not start" >&2; cat "$ROOT/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$ROOT/display")"
for _ in $(seq 1 400); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
xdpyinfo >/dev/null 2>&1 || { echo "Xvfb does not answer on $DISPLAY" >&2; exit 1; }

# A window manager with a system tray, for _NET_ACTIVE_WINDOW and the tray icon.
cat >"$ROOT/jwmrc" <<'JWM'
<?xml version="1.0"?>
<JWM>
  <Tray x="0" y="-1" height="32" autohide="off"><Spacer width="8"/><Dock/></Tray>
  <FocusModel>click</FocusModel>
</JWM>
JWM
jwm -f "$ROOT/jwmrc" >"$ROOT/jwm.log" 2>&1 &
PIDS+=($!)
# Under load jwm can take seconds; tests that need the active window or the tray must not start before it.
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
for _ in $(seq 1 400); do wm_ready && break; sleep 0.05; done
wm_ready || { echo "jwm did not start" >&2; cat "$ROOT/jwm.log" >&2; exit 1; }

# The Secret Service, unlocked before any client asks for a secret. In the foreground the daemon is our own
# child, so its PID is known and it is ended by that PID like everything else started here.
if command -v gnome-keyring-daemon >/dev/null; then
    export GNOME_KEYRING_CONTROL="$XDG_RUNTIME_DIR/keyring"
    printf 'tovanelle-test\n' | gnome-keyring-daemon --foreground --unlock --components=secrets \
        --control-directory="$GNOME_KEYRING_CONTROL" >"$ROOT/keyring.log" 2>&1 &
    PIDS+=($!)
    for _ in $(seq 1 100); do
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && break
        sleep 0.05
    done
fi

[ -z "$KEPT" ] || echo "Headless desktop on DISPLAY=$DISPLAY, data in $KEPT" >&2

set +e
"$@"
status=$?
set -e
exit $status
