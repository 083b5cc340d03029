#!/usr/bin/env bash
# Installs the Debian packages Quillory needs (as root, or through sudo): those that build and
# run the program, its tools and its art; with --tests also those that build and run the
# tests, the benchmarks, the fuzz targets and the package checks. Only what is missing is
# installed, and nothing already installed is upgraded.
set -euo pipefail

# Building and running.
packages=(g++ cmake pkg-config libgtk-3-dev zlib1g-dev libdeflate-dev libjpeg62-turbo-dev libpulse-dev libzip-dev
  fonts-liberation2 fonts-dejavu-core gsettings-desktop-schemas)
# Testing, benchmarking, fuzzing and packaging.
test_packages=(libgtest-dev libbenchmark-dev xvfb xauth xdotool x11-utils imagemagick poppler-utils dbus-daemon
  libx11-dev clang libclang-rt-14-dev dpkg-dev file desktop-file-utils appstream lintian)

case "${1:-}" in
  "") ;;
  --tests) packages+=("${test_packages[@]}") ;;
  *) echo "usage: scripts/install-deps.sh [--tests]" >&2; exit 2 ;;
esac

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
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-upgrade -o DPkg::Lock::Timeout=600 \
  "${missing[@]}"
