# The real program with the default art: a small photo is loaded into a frame, and the
# workspace shows the resolution notice under the output buttons (a 600 x 400 photo on 6x4
# prints at 100 ppi). The photo is mirrored left to right and top to bottom with the
# buttons, then Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y are typed through xdotool: the canvas shows
# each state again, and Back saves the project as the canvas shows it (mirrored left to
# right, not top to bottom). QUILLORY_E2E_SHOTS=DIR keeps the screenshot of the notice.
source "$(dirname "$0")/lib.sh"

make_install_folder GameArt 6X4 4X6 8X10 10X8
mkdir -p "$scratch/photos"
photo=$scratch/photos/halves.jpg
# Red above blue on the left half, green above yellow on the right: each mirror moves a colour.
/usr/bin/convert \( -size 300x200 xc:'#d04020' -size 300x200 xc:'#2060c0' -append \) \
  \( -size 300x200 xc:'#30a050' -size 300x200 xc:'#e0c020' -append \) +append -quality 95 "$photo"

export QUILLORY_FIRST_SCREEN=frame-browser
start_program
window=$(wait_for_window "The Quillory 6.24")
eval "$(xdotool getwindowgeometry --shell "$window")"
shot() {
  screenshot "$scratch/screen.png"
  /usr/bin/convert "$scratch/screen.png" -crop "800x600+$X+$Y" +repage "$1"
}
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }

sleep 1
click 140 190  # the first group
for _ in $(seq 150); do
  shot "$scratch/frames.png"
  [ "$(dark_pixels "$scratch/frames.png" 234x24+26+266)" -gt 20 ] && break
  sleep 0.1
done
click 140 190  # its first frame: the workspace opens
sleep 1
shot "$scratch/no-photo.png"
[ "$(dark_pixels "$scratch/no-photo.png" 234x48+462+546)" -lt 20 ] || fail "a resolution notice shows without a photo"

click 740 285  # load photo
answer_file_dialog "Select a photo to frame" "$photo"

# The canvas of 6x4 spans (164, 116) to (664, 448); the photo fills 500 x 333 from its corner.
# The probes lie inside the frame's opening, one in each quarter of the photo.
red="208,64,32" blue="32,96,192" green="48,160,80" yellow="224,192,32"
upper_left() { pixel "$1" 314 200; }
lower_left() { pixel "$1" 314 360; }
upper_right() { pixel "$1" 514 200; }
# Waits up to 10 s for the upper-left probe to show $1; the last screenshot stays in $scratch/now.png.
expect_upper_left() {
  for _ in $(seq 100); do
    shot "$scratch/now.png"
    close_to "$(upper_left "$scratch/now.png")" "$1" 40 && return 0
    sleep 0.1
  done
  fail "$2: the canvas shows $(upper_left "$scratch/now.png") at the upper left, not $1"
}
expect_upper_left "$red" "the photo did not appear"

notice=$(dark_pixels "$scratch/now.png" 234x48+462+546)
[ "$notice" -gt 100 ] || fail "no resolution notice under the output buttons ($notice dark pixels)"
if [ -n "${QUILLORY_E2E_SHOTS:-}" ]; then mkdir -p "$QUILLORY_E2E_SHOTS"; cp "$scratch/now.png" "$QUILLORY_E2E_SHOTS/resolution-notice.png"; fi

keys() {
  xdotool windowfocus --sync "$window"
  xdotool key --delay 80 "$@"
}

click 70 290  # mirror left to right
expect_upper_left "$green" "mirror left to right"
click 70 365  # mirror top to bottom
expect_upper_left "$yellow" "mirror top to bottom"

keys ctrl+z
expect_upper_left "$green" "Ctrl+Z after the two mirrors"
keys ctrl+z
expect_upper_left "$red" "a second Ctrl+Z"
keys ctrl+shift+z
expect_upper_left "$green" "Ctrl+Shift+Z"
keys ctrl+y
expect_upper_left "$yellow" "Ctrl+Y"
keys ctrl+z
expect_upper_left "$green" "Ctrl+Z after the redos"
close_to "$(lower_left "$scratch/now.png")" "$yellow" 40 || fail "lower left shows $(lower_left "$scratch/now.png")"
close_to "$(upper_right "$scratch/now.png")" "$red" 40 || fail "upper right shows $(upper_right "$scratch/now.png")"

click 740 564  # Back: the project is saved as shown
project=$install/MyFrames/frame_00000.qlp
for _ in $(seq 100); do [ -s "$project" ] && break; sleep 0.1; done
[ -s "$project" ] || fail "Back saved no project ($(ls "$install/MyFrames" 2>/dev/null))"
"$e2e_tools/x-close-window" "$window"
wait_for_exit
[ "$exit_code" = 0 ] || fail "exit code $exit_code: $(cat "$scratch/stderr")"

flips=$(od -An -tu4 -j800 -N8 "$project" | tr -s ' ')
[ "$flips" = " 1 0" ] || fail "the saved project's mirror flags are '$flips', not '1 0'"
echo "undo end-to-end: passed"
