#!/usr/bin/env bash
# Installs what Quillory needs, builds it with its default art into build/quillory, and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
exec build/quillory/quillory
