#!/usr/bin/env bash
# Installs the desktop entry for this user, so the browser hands tovanelle:// sign-in callbacks to the
# application. Usage: install-desktop-entry.sh PATH-TO-EXECUTABLE
set -euo pipefail
cd "$(dirname "$0")/.."
exe=$(readlink -f "$1")
id=app.tovanelle.Tovanelle
scheme=tovanelle
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$apps"
# The path is one quoted Exec argument, whatever characters it holds (quoting rule, then string escapes).
python3 - "$exe" "$scheme" resources/tovanelle.desktop.in >"$apps/$id.desktop" <<'PY'
import sys
exe, scheme, template = sys.argv[1], sys.argv[2], open(sys.argv[3]).read()
quoted = '"' + ''.join('\\' + ch if ch in '"`$\\' else ch for ch in exe) + '"'
sys.stdout.write(template.replace('@EXEC@', quoted.replace('\\', '\\\\')).replace('@SCHEME@', scheme))
PY
if command -v xdg-mime >/dev/null; then
    xdg-mime default "$id.desktop" "x-scheme-handler/$scheme" 2>/dev/null || true
fi
if command -v update-desktop-database >/dev/null; then
    update-desktop-database "$apps" 2>/dev/null || true
fi
