# The real program with the default art, opened on its workspace: a photo is loaded through the
# photo dialog, the edit text button opens the caption pop-up, a caption with non-ASCII letters
# is typed, a face is picked from the list with the keyboard, bold is pressed and OK places the
# caption in the middle of the canvas. The caption shows on the canvas, the project saved by
# Back holds it byte for byte, and quillory-render draws it in the same place.
# With QUILLORY_E2E_SHOTS=DIR the screenshots of the open pop-up and of the canvas with the
# caption are kept in DIR, to be looked at.
source "$(dirname "$0")/lib.sh"

[ -x "$output_dir/quillory-render" ] || fail "no quillory-render in $output_dir"

# An install folder of its own, so the project lands in its MyFrames.
make_install_folder GameArt

# A plain light photo, so the black caption shows clearly on it.
photo=$scratch/photo.png
/usr/bin/convert -size 600x400 xc:'#d8e4f0' "$photo"

caption='Café Noël'
caption_bytes=$(printf '%s' "$caption" | od -An -tx1 | tr -d ' \n')

# Where two pictures of the same size differ clearly: "count left top right bottom" (count 0: nowhere).
differences() {
  local count box
  count=$(/usr/bin/convert "$1" "$2" -compose difference -composite -colorspace gray -threshold 25% \
    -format '%[fx:round(w*h*mean)]' info:)
  if [ "$count" = 0 ]; then echo "0 0 0 0 0"; return; fi
  box=$(/usr/bin/convert "$1" "$2" -compose difference -composite -colorspace gray -threshold 25% -format '%@' info:)
  # WxH+X+Y
  local w=${box%%x*} rest=${box#*x}
  local h=${rest%%+*} rest2=${rest#*+}
  local x=${rest2%%+*} y=${rest2#*+}
  echo "$count $x $y $((x + w - 1)) $((y + h - 1))"
}

export QUILLORY_FIRST_SCREEN=workspace
start_program
find_program_window
canvas_x=$((X + 164)) canvas_y=$((Y + 116))  # the 6x4 canvas, 500 x 332

shot() {
  screenshot "$scratch/screen.png"
  /usr/bin/convert "$scratch/screen.png" -crop "500x332+$canvas_x+$canvas_y" +repage "$1"
}

# The photo, through the photo dialog as a person picks it: its location typed.
xdotool mousemove --window "$window" 744 286 click 1
answer_file_dialog "Select a photo to frame" "$photo"
loaded=
for _ in $(seq 100); do
  shot "$scratch/before.png"
  if close_to "$(pixel "$scratch/before.png" 250 166)" 216,228,240; then loaded=1; break; fi
  sleep 0.1
done
[ -n "$loaded" ] || fail "the canvas does not show the photo: $(pixel "$scratch/before.png" 250 166)"

# The pop-up, the caption typed into its text box.
xdotool mousemove --window "$window" 70 215 click 1
popup=$(wait_for_window "Text Object")
xdotool mousemove --window "$popup" 150 130 click 1
xdotool windowfocus --sync "$popup"
xdotool type --delay 40 "$caption"
# A face: a click on the list's first entry, then "L" for the first face beginning with it.
xdotool mousemove --window "$popup" 100 264 click 1
xdotool type --delay 40 L
xdotool mousemove --window "$popup" 249 240 click 1
sleep 0.5
screenshot "$scratch/popup.png"
[ -n "${QUILLORY_E2E_SHOTS:-}" ] && mkdir -p "$QUILLORY_E2E_SHOTS" && cp "$scratch/popup.png" "$QUILLORY_E2E_SHOTS/caption_editor_popup.png"

xdotool mousemove --window "$popup" 340 130 click 1
wait_until_gone "Text Object"
# A click on the canvas's corner takes the selection mark away (and moves nothing).
xdotool mousemove --window "$window" 168 120 click 1
sleep 0.5
shot "$scratch/after.png"
[ -n "${QUILLORY_E2E_SHOTS:-}" ] && cp "$scratch/screen.png" "$QUILLORY_E2E_SHOTS/caption_editor_canvas.png"
read -r shown shown_left shown_top shown_right shown_bottom <<<"$(differences "$scratch/before.png" "$scratch/after.png")"
[ "$shown" -gt 50 ] || fail "the canvas shows no caption ($shown pixels changed)"

# Back saves the project.
xdotool mousemove --window "$window" 740 565 click 1
project=
for _ in $(seq 100); do
  project=$(ls "$install"/MyFrames/frame_*.qlp 2>/dev/null | head -n 1 || true)
  [ -n "$project" ] && [ "$(stat -c %s "$project")" = 29012 ] && break
  project=
  sleep 0.1
done
[ -n "$project" ] || fail "no project was saved in $install/MyFrames: $(cat "$scratch/stderr")"

# The first caption record, after the 812-byte header: 1128 bytes.
record=812
i32() { od -An -td4 -j $((record + $1)) -N 4 "$project" | tr -d ' '; }
u8() { od -An -tu1 -j $((record + $1)) -N 1 "$project" | tr -d ' '; }
bytes() { od -An -tx1 -j $((record + $1)) -N "$2" "$project" | tr -d ' \n'; }
[ "$(i32 0)" = 2 ] || fail "the first caption's kind is $(i32 0), not 2"
left=$(i32 8) top=$(i32 12) right=$(i32 16) bottom=$(i32 20)
[ "$(i32 36)" = 24 ] || fail "lfHeight is $(i32 36)"
[ "$(i32 52)" = 700 ] || fail "lfWeight is $(i32 52), not bold"
[ "$(u8 56)" = 0 ] || fail "lfItalic is $(u8 56)"
[ "$(u8 60)" = 4 ] || fail "lfOutPrecision is $(u8 60)"
face=$(dd if="$project" bs=1 skip=$((record + 64)) count=32 2>/dev/null | tr -d '\0')
case $face in Liberation*) ;; *) fail "the face is '$face', not the first one beginning with L" ;; esac
fc-list : family | tr ',' '\n' | grep -Fxq "$face" || fail "the face '$face' is not installed"
[ "$(bytes 96 $((${#caption_bytes} / 2 + 1)))" = "${caption_bytes}00" ] || fail "the text is $(bytes 96 16)"
[ "$(i32 1120)" = 0 ] || fail "the colour is $(i32 1120), not black"
[ "$(od -An -td4 -j $((record + 1128)) -N 4 "$project" | tr -d ' ')" = 0 ] || fail "a second caption was made"

# Centred on the canvas, and what changed on the canvas lies inside the caption's rectangle.
width=$((right - left))
[ $(((500 - width) / 2 - left)) -le 1 ] && [ $(((500 - width) / 2 - left)) -ge -1 ] || fail "the caption at $left is not centred (width $width)"
[ "$shown_left" -ge "$left" ] && [ "$shown_right" -le "$right" ] && [ "$shown_top" -ge "$top" ] && [ "$shown_bottom" -le "$bottom" ] ||
  fail "the canvas changed at $shown_left,$shown_top-$shown_right,$shown_bottom, outside the caption's $left,$top-$right,$bottom"

# The renderer draws it: the project against the same project without the caption.
"$output_dir/quillory-render" --install-folder "$install" --profile wallpaper "$project" "$scratch/with.bmp" ||
  fail "quillory-render failed"
cp "$project" "$scratch/without.qlp"
printf '\0\0\0\0' | dd of="$scratch/without.qlp" bs=1 seek=$record conv=notrunc 2>/dev/null
"$output_dir/quillory-render" --install-folder "$install" --profile wallpaper "$scratch/without.qlp" "$scratch/without.bmp" ||
  fail "quillory-render failed without the caption"
read -r out_w out_h <<<"$(/usr/bin/identify -format '%w %h' "$scratch/with.bmp")"
read -r drawn drawn_left drawn_top drawn_right drawn_bottom <<<"$(differences "$scratch/without.bmp" "$scratch/with.bmp")"
[ "$drawn" -gt 50 ] || fail "the rendered picture shows no caption ($drawn pixels differ)"
# The caption's rectangle at the output's scale, a pixel of rounding around it.
scaled() { echo $(($1 * $2 / $3)); }
[ "$drawn_left" -ge $(($(scaled "$left" "$out_w" 500) - 1)) ] && [ "$drawn_right" -le $(($(scaled "$right" "$out_w" 500) + 1)) ] &&
  [ "$drawn_top" -ge $(($(scaled "$top" "$out_h" 332) - 1)) ] && [ "$drawn_bottom" -le $(($(scaled "$bottom" "$out_h" 332) + 1)) ] ||
  fail "the render drew at $drawn_left,$drawn_top-$drawn_right,$drawn_bottom of $out_w x $out_h, outside the caption's $left,$top-$right,$bottom"

"$e2e_tools/x-close-window" "$window"
wait_for_exit
[ "$exit_code" = 0 ] || fail "exit code $exit_code: $(cat "$scratch/stderr")"
echo "PASS"
