#!/usr/bin/env bash
# Installs the Debian packages that build, run and test Quillory (as root, or through sudo).
set -euo pipefail

packages=(g++ cmake pkg-config libgtk-3-dev zlib1g-dev libdeflate-dev libjpeg62-turbo-dev libpulse-dev libzip-dev libgtest-dev
  libbenchmark-dev fonts-liberation2 fonts-dejavu-core gsettings-desktop-schemas xvfb xauth
  xdotool x11-utils imagemagick poppler-utils dbus-daemon libx11-dev clang libclang-rt-14-dev)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=600 "${missing[@]}"
