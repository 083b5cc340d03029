#!/usr/bin/env bash
# The layer check on a small tree of its own: a downward include passes, an upward one, a
# toolkit header outside imaging and a backend header in a layer all fail and are named.
set -euo pipefail
check="$(cd "$(dirname "$0")" && pwd)/check.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/src/imaging" "$tree/src/ui" "$tree/src/model" "$tree/tools" "$tree/tests/unit"
printf '#include "platform/geometry.h"\n#include <cairo.h>\n' > "$tree/src/imaging/image.h"
printf '#include "imaging/image.h"\n#include "model/composition.h"\n' > "$tree/src/ui/screen.h"
"$check" "$tree" || { echo "a tree of downward includes was refused"; exit 1; }

printf '#include "ui/screen.h"\n' > "$tree/src/model/composition.h"
printf '#include <gtk/gtk.h>\n#include "platform/headless/headless.h"\n' > "$tree/src/ui/skin.cpp"
if output=$("$check" "$tree"); then echo "upward includes were not refused"; exit 1; fi
for expected in 'src/model/composition.h: model may not include "ui/screen.h"' \
                'src/ui/skin.cpp: only the backends and imaging include <gtk/gtk.h>' \
                'src/ui/skin.cpp: only the platform layer itself uses a backend'; do
  grep -qF "$expected" <<<"$output" || { echo "missing: $expected"; echo "$output"; exit 1; }
done
echo "layer check refuses what it must"
