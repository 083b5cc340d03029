#!/usr/bin/env bash
# Builds the Debian package quillory_<version>_<arch>.deb with CPack and prints its path.
# Given a configured build folder (scripts/test.sh passes build), packages that build;
# otherwise makes a release build of the program, the tools and the art in build-package.
# Needs dpkg-dev and file (scripts/install-deps.sh --tests installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-package}
if [ $# -eq 0 ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILLORY_TESTS=OFF -DQUILLORY_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/quillory_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/quillory_*.deb
