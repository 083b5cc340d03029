#!/usr/bin/env bash
# Checks that no #include crosses a layer upward. Each source folder is one layer and may
# include only itself and the folders its row names; unit tests follow the row of the folder
# they test; the tools (and the tests of their own library) may use any layer below the screens,
# but the screenshot maker, which runs the whole program's screens, uses them all. Only the platform backends and the
# imaging layer include GTK, Cairo, Pango or gdk-pixbuf headers, and only tests and tools
# include a backend's own headers.
#   tests/layers/check.sh [ROOT]   (default: the repository this script is in)
# Prints every offending line and exits 1 when there is one.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"

declare -A allowed=(
  [platform]="platform"
  [imaging]="platform imaging"
  [program]="platform imaging program"
  [archive]="platform imaging program archive"
  [model]="platform imaging program model"
  [catalogue]="platform imaging program archive model catalogue"
  [output]="platform imaging program archive model output"
  [projects]="platform imaging program archive model catalogue output projects"
  [ui]="platform imaging program archive model catalogue output projects ui"
  [screens]="platform imaging program archive model catalogue output projects ui screens"
  [app]="platform imaging program archive model catalogue output projects ui screens app"
  [tools]="platform imaging program archive model catalogue output projects"
  [screenshots]="platform imaging program archive model catalogue output projects ui screens app"
)
toolkit='^(gtk|gdk|gdk-pixbuf|pango)/|^cairo(-pdf)?\.h$|^cairo/'

status=0
offend() { printf '%s\n' "$1"; status=1; }

# check FILE LAYER: every quoted include of FILE must name an allowed layer.
check() {
  local file=$1 layer=$2 line target top
  while IFS= read -r line; do
    target=${line#*\"}; target=${target%%\"*}
    top=${target%%/*}
    [[ $top == unit || $top == support ]] && continue  # test fixtures of the test tree
    if [[ -z ${allowed[$top]+x} ]]; then continue; fi  # not a layer (a header beside the file)
    if [[ " ${allowed[$layer]} " != *" $top "* ]]; then
      offend "${file#"$root"/}: $layer may not include \"$target\""
    fi
    if [[ $top == platform && ( $target == platform/gtk/* || $target == platform/headless/* ) && $layer != platform && $file == "$root"/src/* ]]; then
      offend "${file#"$root"/}: only the platform layer itself uses a backend's headers (\"$target\")"
    fi
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
  if [[ $file == "$root"/src/* && $layer != imaging && $file != "$root"/src/platform/gtk/* && $file != "$root"/src/platform/headless/* ]]; then
    while IFS= read -r line; do
      target=${line#*<}; target=${target%%>*}
      if [[ $target =~ $toolkit ]]; then offend "${file#"$root"/}: only the backends and imaging include <$target>"; fi
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*<' "$file" || true)
  fi
}

while IFS= read -r -d '' file; do
  rel=${file#"$root"/}
  case $rel in
    src/*) layer=${rel#src/}; layer=${layer%%/*} ;;
    tests/unit/pack_writer/*) layer=tools ;;  # the tools' own library
    tests/unit/*) layer=${rel#tests/unit/}; layer=${layer%%/*} ;;
    tools/screenshots/*) layer=screenshots ;;  # pictures of the program's own screens
    tools/*) layer=tools ;;
    *) continue ;;
  esac
  if [[ -z ${allowed[$layer]+x} ]]; then offend "$rel: folder \"$layer\" is no layer"; continue; fi
  check "$file" "$layer"
done < <(find "$root/src" "$root/tools" "$root/tests/unit" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) -print0 2>/dev/null)

exit $status
