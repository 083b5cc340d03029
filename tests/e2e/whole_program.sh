# The whole program as a person uses it, with the default art and no settings: it starts on its
# splash (a click on it does nothing), then the main menu; a photo is framed through the GTK file
# chooser, a caption added, a JPEG saved, and Back writes the project and its picture, which the
# menu then shows; the project browser reopens the project, the workspace's load frame button
# chooses another frame, Back saves it again; the options screen shows its calibration boxes
# filled and its Back stores them; the exit button ends the program with code 0 and writes
# nothing more. A screenshot of every step is kept when the test fails (and always with
# QUILLORY_E2E_SHOTS=DIR).
source "$(dirname "$0")/lib.sh"

for folder in GameArt 6X4 4X6 8X10 10X8; do
  [ -d "$output_dir/$folder" ] || fail "no default art in $output_dir (build without -DQUILLORY_ART=OFF)"
done
[ -x "$output_dir/quillory-pack" ] || fail "no quillory-pack in $output_dir"

install=$scratch/install
mkdir -p "$install"
for folder in GameArt 6X4 4X6 8X10 10X8; do cp -r "$output_dir/$folder" "$install/"; done
settings=$XDG_CONFIG_HOME/quillory/settings.ini
mkdir -p "$XDG_CONFIG_HOME/quillory" "$scratch/photos"
printf '[Quillory]\nInstallPath=%s\n' "$install" >"$settings"
photo=$scratch/photos/meadow.jpg
/usr/bin/convert -size 1200x800 gradient:'#3a8a3a-#d8c060' -swirl 40 -quality 95 "$photo"
saved=$scratch/creation.jpg
"$output_dir/quillory-pack" image main_bg.png "$install/GameArt/qy_00.qy8" "$scratch/main_bg.png" >/dev/null

shots=$scratch/shots
mkdir -p "$shots"
keep_shots() {
  local status=$?
  if [ "$status" != 0 ] || [ -n "${QUILLORY_E2E_SHOTS:-}" ]; then
    local kept=${QUILLORY_E2E_SHOTS:-$e2e_tools/whole_program-shots}
    mkdir -p "$kept" && cp "$shots"/*.png "$kept/" 2>/dev/null && echo "screenshots of the steps: $kept" >&2
  fi
  cleanup
}
trap keep_shots EXIT


start_program
find_program_window
# shot NAME: the program's 800 x 600 client as $shots/NAME.png.
shot() {
  screenshot "$scratch/screen.png"
  /usr/bin/convert "$scratch/screen.png" -crop "800x600+$X+$Y" +repage "$shots/$1.png"
}
at() { pixel "$shots/$1.png" "$2" "$3"; }
# The menu is up when its background shows at its logo and the preview's moulding, where no
# other screen's background looks the same and neither a button nor the preview is drawn.
menu_shown() {
  close_to "$(at "$1" 60 48)" "$(pixel "$scratch/main_bg.png" 60 48)" 6 &&
    close_to "$(at "$1" 110 300)" "$(pixel "$scratch/main_bg.png" 110 300)" 6
}
wait_for_menu() {
  for _ in $(seq 150); do
    shot "$1"
    menu_shown "$1" && return 0
    sleep 0.1
  done
  fail "the main menu did not show ($1)"
}

# ----- The splash, then the menu -----
splash=$install/GameArt/SplashScreen_4.jpg  # "KVSplashScreen" absent: it becomes 1
splash_shown=
for _ in $(seq 30); do
  shot splash
  if close_to "$(at splash 400 300)" "$(pixel "$splash" 400 300)" 16 &&
    close_to "$(at splash 120 80)" "$(pixel "$splash" 120 80)" 16; then
    splash_shown=1
    break
  fi
  sleep 0.1
done
[ -n "$splash_shown" ] || fail "the splash picture did not show: $(at splash 400 300) for $(pixel "$splash" 400 300)"
grep -qx 'KVSplashScreen=1' "$settings" || fail "the splash counter was not stored: $(cat "$settings")"
[ "$(dark_pixels "$shots/splash.png" 120x24+680+576)" -gt 20 ] || fail "no version label on the splash"
click 600 184  # frame a photo, during the splash: nothing happens
wait_for_menu menu_empty
sleep 1
xdotool search --onlyvisible --name '^Select a photo to frame$' >/dev/null 2>&1 &&
  fail "a click during the splash opened the photo dialog"

# ----- Frame a photo, add a caption, save a JPEG -----
click 600 184
answer_file_dialog "Select a photo to frame" "$photo"
loaded=
for _ in $(seq 100); do
  shot workspace_photo
  # The 6x4 canvas spans (164, 116) to (664, 448); its middle shows the photo, not the black matte.
  if ! close_to "$(at workspace_photo 414 282)" "0,0,0" 30; then loaded=1; break; fi
  sleep 0.1
done
[ -n "$loaded" ] || fail "the photo did not appear on the canvas"

click 70 215  # edit text
popup=$(wait_for_window "Text Object")
xdotool mousemove --window "$popup" 150 130 click 1
xdotool windowfocus --sync "$popup"
xdotool type --delay 40 "Summer 2024"
sleep 0.5
screenshot "$shots/caption_popup.png"
xdotool mousemove --window "$popup" 340 130 click 1  # OK
wait_until_gone "Text Object"
click 168 120  # the canvas's corner: the caption is no longer selected
sleep 0.5
shot workspace_caption

click 200 525  # save as JPG
answer_file_dialog "Save your photo creation" "$saved"
for _ in $(seq 100); do [ -s "$saved" ] && break; sleep 0.1; done
[ -s "$saved" ] || fail "no JPEG was saved"
[ "$(/usr/bin/identify -format '%wx%h' "$saved")" = 600x400 ] || fail "saved $(/usr/bin/identify -format '%wx%h' "$saved")"

# ----- Back: the project and its picture; the menu shows the picture -----
click 740 564
project=$install/MyFrames/frame_00000.qlp picture=$install/MyFrames/frame_00000.jpg
for _ in $(seq 100); do [ -s "$project" ] && [ -s "$picture" ] && break; sleep 0.1; done
[ -s "$project" ] && [ -s "$picture" ] || fail "Back saved no project ($(ls "$install/MyFrames" 2>/dev/null))"
[ "$(stat -c %s "$project")" = 29012 ] || fail "the project file is $(stat -c %s "$project") bytes"
[ "$(od -An -td4 -j 812 -N 4 "$project" | tr -d ' ')" = 2 ] || fail "the project holds no caption"
wait_for_menu menu_preview
# The 600 x 400 picture is fitted 270 x 180 into the preview box at (118, 242); two points away
# from the caption in its middle.
for point in "150 300 71 129" "350 280 515 84"; do
  set -- $point
  close_to "$(at menu_preview "$1" "$2")" "$(pixel "$picture" "$3" "$4")" 24 ||
    fail "the menu's preview shows $(at menu_preview "$1" "$2") at $1,$2, the picture $(pixel "$picture" "$3" "$4")"
done

# ----- The project browser reopens the project -----
click 600 364
empty_cell=236,230,219
listed=
for _ in $(seq 100); do
  shot projects
  if ! close_to "$(at projects 142 188)" "$empty_cell" 6 && close_to "$(at projects 404 188)" "$empty_cell" 6; then
    listed=1
    break
  fi
  sleep 0.1
done
[ -n "$listed" ] || fail "the project browser does not show the one project"
click 142 188
reopened=
for _ in $(seq 100); do
  shot workspace_reopened
  # The canvas's (50, 50) is the picture's (60, 60), away from the caption.
  if close_to "$(at workspace_reopened 214 166)" "$(pixel "$picture" 60 60)" 24; then reopened=1; break; fi
  sleep 0.1
done
[ -n "$reopened" ] || fail "the workspace does not show the reopened project"

# ----- Another frame from the workspace, then Back -----
frame_before=$(head -c 255 "$project" | tr -d '\0')
click 740 350  # load frame: the project is saved and the frame browser opens on the groups
sleep 1
shot frame_groups
click 140 190  # the first group
for _ in $(seq 300); do
  shot frames
  [ "$(dark_pixels "$shots/frames.png" 234x24+26+266)" -gt 20 ] && break
  sleep 0.1
done
[ "$(dark_pixels "$shots/frames.png" 234x24+26+266)" -gt 20 ] || fail "the group's frames did not show"
click 404 190  # its second frame
sleep 1
shot workspace_framed
touch "$scratch/before-back"
sleep 1.1  # file times of a second's precision on some systems
click 740 564
for _ in $(seq 100); do [ "$project" -nt "$scratch/before-back" ] && break; sleep 0.1; done
[ "$project" -nt "$scratch/before-back" ] || fail "Back did not save the project again"
frame_after=$(head -c 255 "$project" | tr -d '\0')
[ -n "$frame_after" ] && [ "$frame_after" != "$frame_before" ] || fail "the frame is '$frame_after', before '$frame_before'"
wait_for_menu menu_framed

# ----- Options: the calibration boxes filled; Back stores them -----
click 600 424
sleep 1
shot options
for box in 168 268 442 582; do
  [ "$(dark_pixels "$shots/options.png" "40x24+$box+530")" -gt 5 ] || fail "the calibration box at x $box shows nothing"
done
click 720 560
wait_for_menu menu_back
for value in HORZ_OFF=0 VERT_OFF=0 HORZ_PCT=100 VERT_PCT=100; do
  grep -qx "$value" "$settings" || fail "$value was not stored: $(cat "$settings")"
done

# ----- Exit: code 0, nothing more written -----
cp "$project" "$scratch/project-before-exit"
cp "$settings" "$scratch/settings-before-exit"
click 720 560
wait_for_exit
[ "$exit_code" = 0 ] || fail "exit code $exit_code: $(tail -n 5 "$scratch/stderr")"
if pgrep -f "$output_dir/quillory\$" >/dev/null; then fail "a quillory process is left behind"; fi
cmp -s "$project" "$scratch/project-before-exit" || fail "the exit changed the project"
cmp -s "$settings" "$scratch/settings-before-exit" || fail "the exit changed the settings"
echo "PASS"
