# The real program with the default art: a frame chosen in the frame browser opens the
# workspace; a photo is loaded through the GTK file chooser (its path typed), grown, turned
# while the rotate button is held, the format changed to 8x10, and the creation saved as a
# JPEG through the GTK save dialog; Back saves the project. The saved JPEG has the 8x10 size
# and shows what quillory-render makes of the saved project.
source "$(dirname "$0")/lib.sh"

make_install_folder GameArt 6X4 4X6 8X10 10X8 -- CompValue=90
mkdir -p "$scratch/photos"
photo=$scratch/photos/harbour.jpg
/usr/bin/convert -size 1200x800 gradient:'#d04020-#2060c0' -swirl 60 -quality 95 "$photo"


export QUILLORY_FIRST_SCREEN=frame-browser
start_program
find_program_window

sleep 1
open_first_frame  # the workspace opens
sleep 1
shot "$scratch/workspace.png"

click 740 285  # load photo
answer_file_dialog "Select a photo to frame" "$photo"
loaded=
for _ in $(seq 100); do
  shot "$scratch/photo.png"
  # The canvas of 6x4 spans (164, 116) to (664, 448); its middle shows the photo, not the black matte.
  if ! close_to "$(pixel "$scratch/photo.png" 414 282)" "0,0,0" 30; then loaded=1; break; fi
  sleep 0.1
done
[ -n "$loaded" ] || fail "the photo did not appear on the canvas"

click 740 120; sleep 1; click 740 120; sleep 1; click 740 120; sleep 1  # grow three times
xdotool mousemove --window "$window" 70 440 mousedown 1
sleep 0.35
xdotool mouseup 1
sleep 0.3
# Every format once (QUILLORY_E2E_SHOTS=DIR keeps a screenshot of each), then 8x10.
for format in "8.5x11 230" "11x8.5 310" "10x8 460" "5x7 530" "7x5 610" "4x6 690" "6x4 760" "8x10 380"; do
  set -- $format
  click "$2" 35
  sleep 0.5
  if [ -n "${QUILLORY_E2E_SHOTS:-}" ]; then mkdir -p "$QUILLORY_E2E_SHOTS"; shot "$QUILLORY_E2E_SHOTS/workspace-$1.png"; fi
done
shot "$scratch/edited.png"

saved=$scratch/creation.jpg
click 200 525  # save as JPG
answer_file_dialog "Save your photo creation" "$saved"
for _ in $(seq 100); do [ -s "$saved" ] && break; sleep 0.1; done
[ -s "$saved" ] || fail "no JPEG was saved"

click 740 564  # Back: the project is saved
project=$install/MyFrames/frame_00000.qlp
for _ in $(seq 100); do [ -s "$project" ] && break; sleep 0.1; done
[ -s "$project" ] || fail "Back saved no project ($(ls "$install/MyFrames" 2>/dev/null))"
"$e2e_tools/x-close-window" "$window"
wait_for_exit
[ "$exit_code" = 0 ] || fail "exit code $exit_code: $(cat "$scratch/stderr")"

# The project holds what was done: format 1 (8x10), a scale of 1.0 + 2 x 0.03, a turn of
# -3 degrees per step with at least one step.
format=$(od -An -tu4 -j512 -N4 "$project" | tr -d ' ')
[ "$format" = 1 ] || fail "the project's format is $format, not 1"
scale=$(od -An -tf4 -j524 -N4 "$project" | tr -d ' ')
awk -v s="$scale" 'BEGIN { exit !(s > 1.08 && s < 1.10) }' || fail "the project's scale is $scale"
angle=$(od -An -tf4 -j808 -N4 "$project" | tr -d ' ')
awk -v a="$angle" 'BEGIN { exit !(a <= -3 && a >= -30 && (-a) % 3 == 0) }' || fail "the project's angle is $angle"

# The saved JPEG is the 8x10 creation at 100 pixels per inch, as quillory-render makes it.
[ "$(/usr/bin/identify -format '%wx%h' "$saved")" = 800x1000 ] || fail "saved $(/usr/bin/identify -format '%wx%h' "$saved")"
"$output_dir/quillory-render" --install-folder "$install" --profile saved --quality 90 "$project" "$scratch/render.jpg" ||
  fail "quillory-render failed"
for point in "20 20" "400 500" "300 400" "500 650" "780 980"; do
  set -- $point
  close_to "$(pixel "$saved" "$1" "$2")" "$(pixel "$scratch/render.jpg" "$1" "$2")" 16 ||
    fail "at $1,$2 the saved JPEG shows $(pixel "$saved" "$1" "$2"), the render $(pixel "$scratch/render.jpg" "$1" "$2")"
done
echo "PASS"
