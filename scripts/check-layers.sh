#!/usr/bin/env bash
# Fails when a source under src/Core, src/Support or src/UI includes a platform implementation header
# (Platform/X11/…, Platform/Qt/…) or an X header: only src/App builds the implementations and hands
# them out as the interfaces of src/Platform.
set -euo pipefail
cd "$(dirname "$0")/.."
pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*["<](Platform/(X11|Qt)/|xcb/|X11/)'
if found=$(git ls-files -z -- src/Core src/Support src/UI | xargs -0 grep -nE "$pattern" --); then
    echo "Platform implementations included above src/Platform (wire them in src/App instead):" >&2
    echo "$found" >&2
    exit 1
fi
