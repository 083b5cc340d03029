# The real program with the default art, opened on its frame browser: the groups show by
# their tag pictures; a click on a group builds its frame index with the notice and a
# progress bar on screen, then the frames show as thumbnails with their names; the index
# written is the one `quillory-pack index` makes; then the program closes cleanly.
source "$(dirname "$0")/lib.sh"

[ -x "$output_dir/quillory-pack" ] || fail "no quillory-pack in $output_dir"
grabber=$scratch/x-grab-window
cc -O2 -o "$grabber" "$(dirname "$0")/x_grab_window.c" -lX11 || fail "cannot build x-grab-window"

# A copy of the art, so the build's own folders never get an index.
make_install_folder GameArt 6X4 4X6 8X10 10X8
find "$install/6X4" -maxdepth 2 -name TAGS -exec rm -rf {} +


bar_fill=31,111,120  # the progress bar's fill
empty_cell=236,230,219  # the empty picture well of the background, around cell 0's middle

# One thread makes the build take long enough for the screenshots to see it go.
export QUILLORY_FIRST_SCREEN=frame-browser QUILLORY_INDEX_THREADS=1
start_program
find_program_window

shot() {
  screenshot "$scratch/screen.png"
  /usr/bin/convert "$scratch/screen.png" -crop "800x600+$X+$Y" +repage "$1.png"
}

# The groups are up when cell 0 shows a tag picture instead of the empty well.
shown=
for _ in $(seq 100); do
  shot "$scratch/groups"
  if ! close_to "$(pixel "$scratch/groups.png" 144 190)" "$empty_cell"; then shown=1; break; fi
  sleep 0.1
done
[ -n "$shown" ] || fail "no tag picture in the first cell: $(pixel "$scratch/groups.png" 144 190)"

# Screenshots as fast as they come while the group opens.
mkdir -p "$scratch/during"
"$grabber" "$window" "$scratch/during" "$scratch/stop" &
watcher=$!
sleep 0.2
xdotool mousemove --window "$window" 140 190 click 1

# The frames are up when cell 0 has a caption under its thumbnail.
opened=
for _ in $(seq 150); do
  shot "$scratch/frames"
  if [ "$(dark_pixels "$scratch/frames.png" 234x24+26+266)" -gt 20 ]; then opened=1; break; fi
  sleep 0.1
done
touch "$scratch/stop"
wait "$watcher" || fail "x-grab-window failed"
[ -n "$opened" ] || fail "the first frame's caption did not appear"

# Some screenshot caught the notice with the bar partly filled: its start filled, its end not.
progress=
for capture in "$scratch"/during/*.ppm; do
  /usr/bin/convert "$capture" "png:$scratch/progress.png" 2>/dev/null || continue
  if close_to "$(pixel "$scratch/progress.png" 302 101)" "$bar_fill" &&
    ! close_to "$(pixel "$scratch/progress.png" 596 101)" "$bar_fill" &&
    [ "$(dark_pixels "$scratch/progress.png" 700x22+100+70)" -gt 500 ]; then
    progress=$capture
    break
  fi
done
[ -n "$progress" ] || fail "no screenshot showed the notice with a partly filled progress bar ($(ls "$scratch/during" | wc -l) taken)"

# After the build: thumbnails in the cells, no notice left.
close_to "$(pixel "$scratch/frames.png" 52 129)" "$empty_cell" && fail "cell 0 shows no thumbnail"
# (The background itself has a few dark pixels there; the notice's text has well over 1000.)
notice_left=$(dark_pixels "$scratch/frames.png" 700x22+100+70)
[ "$notice_left" -lt 100 ] || fail "the notice is still on screen ($notice_left dark pixels)"

# The index the program wrote is the one the tool writes.
group=
for tags in "$install"/6X4/*/TAGS; do group=$(basename "$(dirname "$tags")"); done
[ -n "$group" ] || fail "no TAGS folder was made"
frames=$("$output_dir/quillory-pack" list "$install/6X4/$group/frame.pak" | wc -l)
[ "$(ls "$install/6X4/$group/TAGS" | wc -l)" = "$frames" ] || fail "TAGS holds $(ls "$install/6X4/$group/TAGS" | wc -l) files for $frames frames"
cp -r "$install/6X4/$group/TAGS" "$scratch/program-index"
"$output_dir/quillory-pack" index "$install" "$group" >/dev/null 2>"$scratch/tool-progress" || fail "quillory-pack index failed"
[ "$(grep -c '^quillory-pack: \[' "$scratch/tool-progress")" = "$frames" ] || fail "the tool reported $(cat "$scratch/tool-progress")"
diff -r "$scratch/program-index" "$install/6X4/$group/TAGS" >/dev/null || fail "quillory-pack index wrote other files than the program"

"$e2e_tools/x-close-window" "$window"
wait_for_exit
[ "$exit_code" = 0 ] || fail "exit code $exit_code: $(cat "$scratch/stderr")"
echo "PASS"
