# The real program with the default art, opened on its project browser over three saved
# projects: the pictures show in project order; a click on the first opens it in the workspace,
# whose Back saves it again; in a second run a right click on the second asks with the GTK
# Yes/No box while its marker shows, Return answers Yes, both files go and the page is listed
# again; each run closes cleanly.
source "$(dirname "$0")/lib.sh"

[ -x "$output_dir/quillory-render" ] || fail "no quillory-render in $output_dir"

make_install_folder GameArt 6X4 4X6 8X10 10X8 -- KVCurrentProject=1 KVNextProject=8
mkdir -p "$install/MyFrames"

# A project file as the program writes it: the 812-byte header, then 25 empty caption records.
int32() {
  local v=$(($1 & 0xFFFFFFFF))
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((v & 255)) $(((v >> 8) & 255)) $(((v >> 16) & 255)) $(((v >> 24) & 255)))"
}
field() { printf '%s' "$1"; head -c $(($2 - $(printf '%s' "$1" | wc -c))) /dev/zero; }
# write_project NUMBER FORMAT GROUP FRAME PHOTO: at scale 1.0, no turn, a warm white matte;
# its picture rendered by the program's own renderer.
write_project() {
  local project=$install/MyFrames/frame_$(printf %05d "$1")
  {
    field "$4" 255
    field "$5" 257
    int32 "$2"; int32 0; int32 0; int32 0x3f800000; int32 0; int32 243; int32 239; int32 231
    field "$3" 256
    int32 0; int32 0; int32 0
    head -c 28200 /dev/zero
  } >"$project.qlp"
  "$output_dir/quillory-render" --install-folder "$install" "$project.qlp" "$project.jpg" ||
    fail "quillory-render could not make the picture of project $1"
}
/usr/bin/convert -size 900x600 -seed 3 plasma:skyblue-navy -blur 0x2 "$scratch/sky.jpg"
/usr/bin/convert -size 600x900 -seed 5 plasma:orange-purple -blur 0x2 "$scratch/dusk.jpg"
# Made out of order: the page shows them by number all the same.
write_project 7 64 "Modern Gallery" "Gallery Black.png" "$scratch/sky.jpg"
write_project 1 16 "Natural Wood" "Golden Oak.png" "$scratch/sky.jpg"
write_project 4 8 "Gilded and Ornate" "Baroque Gold.png" "$scratch/dusk.jpg"


empty_cell=236,230,219  # the empty picture well of the background
# The middle of each cell's picture box.
cell_x=(142 404 669 142 404 669)
cell_y=(188 188 188 368 368 368)

window=
start_on_browser() {
  export QUILLORY_FIRST_SCREEN=project-browser
  start_program
  window=$(wait_for_window "The Quillory 6.24")
  eval "$(xdotool getwindowgeometry --shell "$window")"
  # Up when the page is painted (cell 3, beyond the three projects, shows the empty well)
  # and cell 0 shows a picture instead.
  for _ in $(seq 100); do
    shot "$scratch/browser"
    if close_to "$(at "$scratch/browser" 3)" "$empty_cell" 6 && ! close_to "$(at "$scratch/browser" 0)" "$empty_cell" 6; then
      return 0
    fi
    sleep 0.1
  done
  fail "no picture in the first cell: $(at "$scratch/browser" 0)"
}
shot() {
  screenshot "$scratch/screen.png"
  /usr/bin/convert "$scratch/screen.png" -crop "800x600+$X+$Y" +repage "$1.png"
}
at() { pixel "$1.png" "${cell_x[$2]}" "${cell_y[$2]}"; }
close_program() {
  "$e2e_tools/x-close-window" "$window"
  wait_for_exit
  [ "$exit_code" = 0 ] || fail "exit code $exit_code: $(tail -n 5 "$scratch/stderr")"
}

# ----- First run: the page, and opening the first project -----
start_on_browser
for cell in 1 2; do
  close_to "$(at "$scratch/browser" $cell)" "$empty_cell" 6 && fail "cell $cell shows no picture"
done
# Cell 1 shows project 4, the portrait one: the middle of its picture, whose box is 81 wide.
picture4=$(pixel "$install/MyFrames/frame_00004.jpg" 200 300)
close_to "$(at "$scratch/browser" 1)" "$picture4" 24 || fail "cell 1 does not show project 4: $(at "$scratch/browser" 1) for $picture4"

xdotool mousemove --window "$window" "${cell_x[0]}" "${cell_y[0]}" click 1
# The workspace shows project 1 (6x4): the middle of its canvas (164, 116, 500 x 332) is the
# middle of the project's picture.
picture1=$(pixel "$install/MyFrames/frame_00001.jpg" 300 200)
opened=
for _ in $(seq 100); do
  shot "$scratch/workspace"
  if close_to "$(pixel "$scratch/workspace.png" 414 282)" "$picture1" 24; then
    opened=1
    break
  fi
  sleep 0.1
done
[ -n "$opened" ] || fail "the workspace does not show project 1: $(pixel "$scratch/workspace.png" 414 282) for $picture1"
grep -q '^KVCurrentProject=1$' "$XDG_CONFIG_HOME/quillory/settings.ini" || fail "project 1 is not the current project"

# The workspace's Back saves the project it opened.
touch "$scratch/before-back"
sleep 1.1  # file times of a second's precision on some systems
xdotool mousemove --window "$window" 720 560 click 1
saved=
for _ in $(seq 100); do
  if [ "$install/MyFrames/frame_00001.qlp" -nt "$scratch/before-back" ] &&
    [ "$install/MyFrames/frame_00001.jpg" -nt "$scratch/before-back" ]; then
    saved=1
    break
  fi
  sleep 0.1
done
[ -n "$saved" ] || fail "leaving the workspace did not save project 1"
[ "$(stat -c %s "$install/MyFrames/frame_00001.qlp")" = 29012 ] || fail "project 1 was saved with a wrong size"
close_program

# ----- Second run: deleting the second project -----
start_on_browser
before=$scratch/browser-before
cp "$scratch/browser.png" "$before.png"
xdotool mousemove --window "$window" "${cell_x[1]}" "${cell_y[1]}" click 3
dialog=
for _ in $(seq 100); do
  dialog=$(xdotool search --onlyvisible --name '^Quillory Delete Project$' 2>/dev/null | head -n 1 || true)
  [ -n "$dialog" ] && break
  sleep 0.1
done
[ -n "$dialog" ] || fail "no question \"Quillory Delete Project\" appeared"
# While it asks, the deletion marker lies over the cell's top-left corner, beside the picture.
shot "$scratch/asking"
marker_at="300 130"
close_to "$(pixel "$scratch/asking.png" $marker_at)" "$(pixel "$before.png" $marker_at)" 6 &&
  fail "no deletion marker over cell 1 while the question is asked"
/usr/bin/import -window root "png:$scratch/question.png"

# Return answers Yes.
xdotool windowfocus --sync "$dialog" key Return
gone=
for _ in $(seq 100); do
  if [ ! -e "$install/MyFrames/frame_00004.qlp" ] && [ ! -e "$install/MyFrames/frame_00004.jpg" ]; then
    gone=1
    break
  fi
  sleep 0.1
done
[ -n "$gone" ] || fail "the files of project 4 are still there: $(ls "$install/MyFrames")"
[ "$(ls "$install/MyFrames" | sort | tr '\n' ' ')" = "frame_00001.jpg frame_00001.qlp frame_00007.jpg frame_00007.qlp " ] ||
  fail "MyFrames holds $(ls "$install/MyFrames")"

# Listed again: project 7 moved to cell 1, cell 2 is empty, and the marker is gone.
relisted=
for _ in $(seq 100); do
  shot "$scratch/after"
  if close_to "$(at "$scratch/after" 1)" "$(at "$before" 2)" 6 && close_to "$(at "$scratch/after" 2)" "$empty_cell" 6 &&
    close_to "$(pixel "$scratch/after.png" $marker_at)" "$empty_cell" 6; then
    relisted=1
    break
  fi
  sleep 0.1
done
[ -n "$relisted" ] || fail "the page was not listed again: cell 1 $(at "$scratch/after" 1), cell 2 $(at "$scratch/after" 2)"
grep -q '^KVCurrentProject=1$' "$XDG_CONFIG_HOME/quillory/settings.ini" || fail "deleting another project changed the current one"
close_program
echo "PASS"
