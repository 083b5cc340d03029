# The real program with the default art: a project in the eight-frame group "Gilded and
# Ornate", opened from the project browser, then the next frame button clicked eight times
# with a look at each frame between the clicks, as a person steps through a group (the next
# frame's art is read while the person looks). Every step shows another frame, and the eighth
# shows the canvas of the project as it opened, pixel for pixel; two steps back then show the
# seventh and sixth frames exactly as stepping forward showed them. Back saves the sixth
# frame's name. QUILLORY_E2E_SHOTS=DIR keeps the canvas of each step.
source "$(dirname "$0")/lib.sh"

make_install_folder GameArt 6X4 4X6 8X10 10X8 -- KVCurrentProject=1 KVNextProject=2
mkdir -p "$install/MyFrames" "$scratch/photos" "$scratch/steps"
photo=$scratch/photos/meadow.png
/usr/bin/convert -size 900x600 gradient:'#3a6ea5-#f2c14e' "$photo"
project=$install/MyFrames/frame_00001
"$e2e_tools/make-project" "$project.qlp" "$photo" "Gilded and Ornate" "Antique Gold Oval.png" || fail "no project made"
"$output_dir/quillory-render" --install-folder "$install" "$project.qlp" "$project.jpg" ||
  fail "quillory-render could not make the picture of the project"

export QUILLORY_FIRST_SCREEN=project-browser
start_program
find_program_window
sleep 1
click 142 188  # the first cell: project 1 opens

# The 6x4 canvas, (164, 116) to (664, 448) in the window.
canvas() {
  window_picture "$scratch/window.png"
  /usr/bin/convert "$scratch/window.png" -crop 500x332+164+116 +repage "$1"
}
same() { [ "$(/usr/bin/compare -metric AE "$1" "$2" null: 2>&1 || true)" = 0 ]; }
# Waits until the canvas is no longer `before`, then lets it settle and looks at the frame for
# a while; the canvas as it then is goes to `after`.
step_and_look() {
  local x=$1 before=$2 after=$3
  click "$x" 437
  for _ in $(seq 100); do
    canvas "$after"
    same "$before" "$after" || break
    sleep 0.1
  done
  sleep 0.7
  canvas "$after"
  same "$before" "$after" && fail "the canvas did not change after a click at ($x, 437)"
  return 0
}

opened=
for _ in $(seq 100); do
  canvas "$scratch/steps/0.png"
  # The photo shows in the frame's opening once the project has opened.
  if ! close_to "$(pixel "$scratch/steps/0.png" 250 166)" "0,0,0" 40; then opened=1; break; fi
  sleep 0.1
done
[ -n "$opened" ] || fail "the project did not open on the workspace"
sleep 0.7
canvas "$scratch/steps/0.png"

for step in 1 2 3 4 5 6 7 8; do
  step_and_look 770 "$scratch/steps/$((step - 1)).png" "$scratch/steps/$step.png"
done
same "$scratch/steps/8.png" "$scratch/steps/0.png" ||
  fail "eight steps through the eight frames did not come back to the canvas the project opened with"
step_and_look 720 "$scratch/steps/8.png" "$scratch/steps/back-7.png"
same "$scratch/steps/back-7.png" "$scratch/steps/7.png" || fail "a step back did not show the seventh frame as before"
step_and_look 720 "$scratch/steps/7.png" "$scratch/steps/back-6.png"
same "$scratch/steps/back-6.png" "$scratch/steps/6.png" || fail "a second step back did not show the sixth frame as before"

if [ -n "${QUILLORY_E2E_SHOTS:-}" ]; then
  mkdir -p "$QUILLORY_E2E_SHOTS"
  cp "$scratch"/steps/*.png "$QUILLORY_E2E_SHOTS/"
fi

click 740 564  # Back: the project is saved with the frame shown
saved=
for _ in $(seq 100); do
  saved=$(head -c 255 "$project.qlp" | tr -d '\0')
  [ "$saved" != "Antique Gold Oval.png" ] && break
  sleep 0.1
done
[ "$saved" = "Silver Filigree.png" ] || fail "the project holds the frame \"$saved\", not the seventh frame of the group"
"$e2e_tools/x-close-window" "$window"
wait_for_exit
echo "PASS"
