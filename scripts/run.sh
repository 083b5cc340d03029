#!/usr/bin/env bash
# Installs what Quillory needs to build and run (nothing for the tests), builds the program,
# its tools and its default art into build/quillory, and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLORY_TESTS=OFF -DQUILLORY_BENCH=OFF
cmake --build build -j"$(nproc)"
exec build/quillory/quillory
