# The real program with the default art: a project of a wide photo in an oval frame, opened
# from the project browser, leaves the black matte showing in the oval; the F key, pressed
# as a person presses it, fits the photo to the opening so that no matte shows, also after
# the photo is turned and F pressed again. Back saves the fitted placement.
# QUILLORY_E2E_SHOTS=DIR keeps the three screenshots.
source "$(dirname "$0")/lib.sh"

make_install_folder GameArt 6X4 4X6 8X10 10X8 -- KVCurrentProject=1 KVNextProject=2
mkdir -p "$install/MyFrames" "$scratch/photos"
photo=$scratch/photos/panorama.png
/usr/bin/convert -size 1200x400 xc:'#30a050' "$photo"  # 3:1, shown 500 x 166 at first

# Project 1 as the program writes it (the 812-byte header, 25 empty captions): format 6x4,
# the photo at (0, 0) at scale 1.0 as a newly loaded photo is, a black matte.
int32() {
  local v=$(($1 & 0xFFFFFFFF))
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((v & 255)) $(((v >> 8) & 255)) $(((v >> 16) & 255)) $(((v >> 24) & 255)))"
}
field() { printf '%s' "$1"; head -c $(($2 - $(printf '%s' "$1" | wc -c))) /dev/zero; }
project=$install/MyFrames/frame_00001
{
  field "Antique Gold Oval.png" 255
  field "$photo" 257
  int32 16; int32 0; int32 0; int32 0x3f800000; int32 0; int32 0; int32 0; int32 0
  field "Gilded and Ornate" 256
  int32 0; int32 0; int32 0
  head -c 28200 /dev/zero
} >"$project.qlp"
"$output_dir/quillory-render" --install-folder "$install" "$project.qlp" "$project.jpg" ||
  fail "quillory-render could not make the picture of the project"

export QUILLORY_FIRST_SCREEN=project-browser
start_program
window=$(wait_for_window "The Quillory 6.24")
eval "$(xdotool getwindowgeometry --shell "$window")"
shot() {
  screenshot "$scratch/screen.png"
  /usr/bin/convert "$scratch/screen.png" -crop "800x600+$X+$Y" +repage "$1"
}
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
press_f() {
  xdotool mousemove --window "$window" 414 282
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key f
}
sleep 1
click 142 188  # the first cell: project 1 opens

# Points inside the oval of the 6x4 canvas (164, 116) to (664, 448): its middle, and near its
# top, bottom, left and right ends.
points="414 282
414 180
414 384
270 282
558 282"
shows_matte() {
  local x y
  while read -r x y; do
    close_to "$(pixel "$1" "$x" "$y")" "0,0,0" 30 && return 0
  done <<<"$points"
  return 1
}
loaded=
for _ in $(seq 100); do
  shot "$scratch/loaded.png"
  if close_to "$(pixel "$scratch/loaded.png" 414 200)" "48,160,80" 30; then loaded=1; break; fi
  sleep 0.1
done
[ -n "$loaded" ] || fail "the project's photo did not appear on the canvas"
shows_matte "$scratch/loaded.png" || fail "the wide photo should leave matte in the oval before F"

fitted=
for attempt in 1 2 3; do
  press_f
  for _ in $(seq 30); do
    shot "$scratch/fitted.png"
    if ! shows_matte "$scratch/fitted.png"; then fitted=1; break 2; fi
    sleep 0.1
  done
done
[ -n "$fitted" ] || fail "F did not fit the photo to the opening: $(pixel "$scratch/fitted.png" 414 384) low in the oval"

xdotool mousemove --window "$window" 70 440 mousedown 3  # rotate clockwise while held
sleep 0.45
xdotool mouseup 3
sleep 0.3
press_f
turned=
for _ in $(seq 30); do
  shot "$scratch/turned.png"
  if ! shows_matte "$scratch/turned.png"; then turned=1; break; fi
  sleep 0.1
done
[ -n "$turned" ] || fail "F did not fit the turned photo"

if [ -n "${QUILLORY_E2E_SHOTS:-}" ]; then
  mkdir -p "$QUILLORY_E2E_SHOTS"
  cp "$scratch/loaded.png" "$scratch/fitted.png" "$scratch/turned.png" "$QUILLORY_E2E_SHOTS/"
fi

click 740 564  # Back: the project is saved with the fitted placement
scale=1
for _ in $(seq 100); do
  scale=$(od -An -tf4 -j524 -N4 "$project.qlp" | tr -d ' ')
  [ "$scale" != 1 ] && break
  sleep 0.1
done
angle=$(od -An -tf4 -j808 -N4 "$project.qlp" | tr -d ' ')
awk -v s="$scale" 'BEGIN { exit !(s > 1.2) }' || fail "the project's scale $scale is not a fit of a 3:1 photo to an oval"
awk -v a="$angle" 'BEGIN { exit !(a >= 3) }' || fail "the project's angle is $angle: the turn was lost"
"$e2e_tools/x-close-window" "$window"
wait_for_exit
echo "PASS"
