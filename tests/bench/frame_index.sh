#!/usr/bin/env bash
# Frame index benchmark: building the index of a 50-frame group of 6X4 art (1800 x 1200 PNG
# with alpha) into 192 x 128 PNG thumbnails, timed as whole processes in one run:
#   quillory-pack index --threads 1   one frame after the other
#   quillory-pack index               on every core
#   mogrify -thumbnail 192x128!       ImageMagick, one process for all files, and with
#                                     xargs -P, one process a file, one per core at a time
#   vipsthumbnail --size 192x128!     libvips, the same two ways
#   quillory-index-floor              the floor of any PNG decode: every entry read and its
#                                     PNG data inflated with libdeflate, on every core
# and prints the medians with the ratios the targets ask for (one by one at least 1.3 x
# faster than the faster single-process peer, on every core at least 1.5 x faster than the
# faster parallel peer, and at most 2 x the floor). Every round runs each command once, in
# turn, so that a load that comes and goes falls on all of them alike.
#   tests/bench/frame_index.sh [--install-peers]
# --install-peers installs imagemagick and libvips-tools first. BENCH_BUILD_DIR (default:
# build-bench in the repository) is the Release build that holds quillory-pack;
# BENCH_REPETITIONS (default 7) how often each command runs for its median.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BENCH_BUILD_DIR:-$root/build-bench}"
repetitions="${BENCH_REPETITIONS:-7}"
frames=50
cores=$(nproc)

if [ "${1:-}" = "--install-peers" ]; then
  apt-get install -y -o DPkg::Lock::Timeout=600 imagemagick libvips-tools >/dev/null
fi
for tool in convert mogrify vipsthumbnail; do
  command -v "$tool" >/dev/null || { echo "frame_index.sh: $tool is missing (run with --install-peers)" >&2; exit 1; }
done

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILLORY_ART=OFF -DQUILLORY_BENCH=ON >/dev/null
cmake --build "$build" -j 4 --target quillory-pack quillory-index-floor >"$build/frame-index-build.log" 2>&1 ||
  { cat "$build/frame-index-build.log" >&2; exit 1; }
pack_tool="$build/quillory/quillory-pack"
floor_tool="$build/bench/quillory-index-floor"

# The frames: smooth coloured texture, a mitred-looking border band and a transparent
# opening of a different shape in each, made once and kept beside the build.
fixture="$build/bench/frame-index-fixture"
art="$fixture/art"
if [ ! -f "$fixture/.complete-8bit" ]; then
  rm -rf "$fixture"
  mkdir -p "$art"
  seq -w 1 "$frames" | xargs -P "$cores" -I{} sh -c '
    n=$(expr {} + 0)
    hole=$(( 120 + (n % 5) * 40 ))
    convert -seed "$n" -size 900x600 plasma:"#6b4a2b"-"#d8b07a" -blur 0x1.5 -resize 1800x1200! \
      \( -size 1800x1200 xc:white -fill black -draw "roundrectangle $((hole + 140)),$((hole + 60)) $((1659 - hole)),$((1139 - hole)) $((n * 7 % 300)),$((n * 5 % 200))" \) \
      -alpha off -compose CopyOpacity -composite -depth 8 -define png:color-type=6 "$0/Frame {}.png"' "$art"
  "$pack_tool" create "$fixture/frame.pak" "$art"/*.png >/dev/null
  touch "$fixture/.complete-8bit"
fi
install="$fixture/install"
mkdir -p "$install/6X4/Bench"
cp "$fixture/frame.pak" "$install/6X4/Bench/frame.pak"
out="$fixture/out"

# Wall time in microseconds of one run of "$@", the output folder emptied first.
one_run() {
  rm -rf "$out"
  mkdir -p "$out"
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(( (end - start) / 1000 ))
}
median() { sort -n | awk '{ t[NR] = $1 } END { printf "%.3f", t[int((NR + 1) / 2)] / 1e6 }'; }

ours_one() { "$pack_tool" index --threads 1 "$install" Bench; }
ours_all() { "$pack_tool" index "$install" Bench; }
mogrify_one() { mogrify -path "$out" -format png -thumbnail '192x128!' "$art"/*.png; }
mogrify_all() {
  printf '%s\0' "$art"/*.png | xargs -0 -n 1 -P "$cores" mogrify -path "$out" -format png -thumbnail '192x128!'
}
vips_one() { vipsthumbnail --size '192x128!' -o "$out/%s.png" "$art"/*.png; }
vips_all() { printf '%s\0' "$art"/*.png | xargs -0 -n 1 -P "$cores" vipsthumbnail --size '192x128!' -o "$out/%s.png"; }
floor_all() { "$floor_tool" "$fixture/frame.pak"; }

# Each command must really have made 50 thumbnails of 192 x 128.
check() {
  local made=$1
  [ "$(ls "$made" | wc -l)" = "$frames" ] || { echo "frame_index.sh: $2 made $(ls "$made" | wc -l) files" >&2; exit 1; }
  [ "$(identify -format '%wx%h\n' "$made"/* | sort -u)" = "192x128" ] || { echo "frame_index.sh: $2 made other sizes" >&2; exit 1; }
}
ours_one >/dev/null 2>&1 && check "$install/6X4/Bench/TAGS" "quillory-pack index --threads 1"
floor_all >/dev/null || { echo "frame_index.sh: the floor did not inflate the pack" >&2; exit 1; }
mkdir -p "$out" && rm -rf "${out:?}"/* && mogrify_one && check "$out" mogrify
rm -rf "${out:?}"/* && vips_one && check "$out" vipsthumbnail

echo "frame index of $frames frames, 1800 x 1200 PNG with alpha, $cores cores, median of $repetitions rounds"
echo "load before: $(uptime)"
names=(ours_one mogrify_one vips_one ours_all mogrify_all vips_all floor_all)
declare -A seconds runs
for _ in $(seq "$repetitions"); do
  for name in "${names[@]}"; do runs[$name]+="$(one_run "$name") "; done
done
for name in "${names[@]}"; do seconds[$name]=$(printf '%s\n' ${runs[$name]} | median); done
echo "load after:  $(uptime)"
row() { printf '%-44s %8.3f s %8.1f ms a frame\n' "$1" "${seconds[$2]}" "$(echo "${seconds[$2]} * 1000 / $frames" | bc -l)"; }
row "quillory-pack index --threads 1" ours_one
row "mogrify -thumbnail 192x128!" mogrify_one
row "vipsthumbnail --size 192x128!" vips_one
row "quillory-pack index ($cores threads)" ours_all
row "mogrify, xargs -P $cores" mogrify_all
row "vipsthumbnail, xargs -P $cores" vips_all
row "floor: read and inflate with libdeflate" floor_all
ratio() { echo "$1 / $2" | bc -l; }
best_one=$(printf '%s\n' "${seconds[mogrify_one]}" "${seconds[vips_one]}" | sort -n | head -1)
best_all=$(printf '%s\n' "${seconds[mogrify_all]}" "${seconds[vips_all]}" | sort -n | head -1)
printf 'one by one: %.2f x faster than the faster single peer (target 1.3)\n' "$(ratio "$best_one" "${seconds[ours_one]}")"
printf 'all cores:  %.2f x faster than the faster parallel peer (target 1.5)\n' "$(ratio "$best_all" "${seconds[ours_all]}")"
printf 'all cores:  %.2f x the floor (target at most 2)\n' "$(ratio "${seconds[ours_all]}" "${seconds[floor_all]}")"
