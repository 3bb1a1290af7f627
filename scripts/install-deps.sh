#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test; does nothing when all are present.
set -euo pipefail

PACKAGES=(
    cmake g++ ninja-build pkg-config clang clang-format libclang-rt-14-dev
    qt6-base-dev qt6-svg-dev qt6-image-formats-plugins qt6-translations-l10n
    libicu-dev
    libx11-dev libx11-xcb-dev libxtst-dev libxfixes-dev libxcb-xfixes0-dev libxcb-xtest0-dev
    libgtest-dev libgmock-dev libbenchmark-dev qtkeychain-qt6-dev
    xvfb xauth xclip xsel xdotool x11-utils x11-xkb-utils imagemagick jwm
    gnome-keyring dbus dbus-bin fonts-dejavu-core fonts-wqy-microhei xdg-utils libglib2.0-bin python3
)

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=()
[ "$(id -u)" -ne 0 ] && SUDO=(sudo)
echo "Installing: ${missing[*]}"
"${SUDO[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -qq "${missing[@]}"
