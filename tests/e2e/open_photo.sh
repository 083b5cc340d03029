# --help and --version answer without a display; an unknown option is refused. `quillory
# PHOTO` with a path relative to the current folder: after the splash the workspace shows a
# new creation from that photo. A second `quillory PHOTO` while it runs ends at once
# with 0 and opens no window; the running program shows the handed photo instead, under the
# next project number, the first creation saved. A handed file that is no image is explained
# in a message box and changes nothing. The second start also brings the window in front of
# another program's window that covered it.
source "$(dirname "$0")/lib.sh"

# --help and --version answer without a display; an unknown option is refused with 2.
DISPLAY= "$output_dir/quillory" --help >"$scratch/help" || fail "--help failed"
head -n 1 "$scratch/help" | grep -qx 'Usage: quillory \[PHOTO\]' || fail "--help printed: $(cat "$scratch/help")"
[ "$(DISPLAY= "$output_dir/quillory" --version)" = "quillory 6.24" ] || fail "--version printed something else"
status=0
DISPLAY= "$output_dir/quillory" --frobnicate >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status" = 2 ] && [ ! -s "$scratch/out" ] && grep -q -- "--frobnicate" "$scratch/err" ||
  fail "an unknown option gave $status: $(cat "$scratch/err")"

make_install_folder GameArt
mkdir -p "$scratch/photos"
/usr/bin/convert -size 900x600 xc:'#e07020' "$scratch/photos/orange.png"
/usr/bin/convert -size 600x900 xc:'#2090a0' -quality 95 "$scratch/photos/teal.jpg"
printf 'not a photo\n' >"$scratch/photos/notes.jpg"

cd "$scratch/photos"
start_program orange.png
window=$(wait_for_window "The Quillory 6.24")
eval "$(xdotool getwindowgeometry --shell "$window")"
shot() {
  screenshot "$scratch/screen.png"
  /usr/bin/convert "$scratch/screen.png" -crop "800x600+$X+$Y" +repage "$1"
}
# A point of the 6x4 canvas, which spans (164, 116) to (664, 448), that both photos cover: a
# new photo is placed from the canvas's top-left corner, its height or width filling it.
wait_for_canvas() {
  local colour=$1 name=$2
  for _ in $(seq 150); do
    shot "$scratch/$name.png"
    close_to "$(pixel "$scratch/$name.png" 250 250)" "$colour" 20 && return 0
    sleep 0.1
  done
  fail "the canvas shows $(pixel "$scratch/$name.png" 250 250), not the photo's $colour"
}
wait_for_canvas "224,112,32" orange
[ "$(cat "$XDG_CONFIG_HOME/quillory/settings.ini" | sed -n 's/^KVNextProject=//p')" = 1 ] ||
  fail "the photo did not start a new creation under number 0"

# Another program's window over Quillory's: the second start must bring Quillory's forward.
xmessage -geometry "800x600+$X+$Y" "another program" &
cover_pid=$!
trap 'kill "$cover_pid" 2>/dev/null || true; cleanup' EXIT  # never left over the other tests' windows
for _ in $(seq 100); do
  shot "$scratch/covered.png"
  close_to "$(pixel "$scratch/covered.png" 250 250)" "224,112,32" 20 || break
  sleep 0.1
done
close_to "$(pixel "$scratch/covered.png" 250 250)" "224,112,32" 20 && fail "the other window did not cover Quillory's"

# A second start, from another folder, hands its photo over and ends.
cd "$scratch"
started=$(date +%s)
status=0
"$output_dir/quillory" photos/teal.jpg >"$scratch/second.out" 2>"$scratch/second.err" || status=$?
[ "$status" = 0 ] || fail "the second start ended with $status: $(cat "$scratch/second.err")"
[ $(($(date +%s) - started)) -le 5 ] || fail "the second start took $(($(date +%s) - started)) s"
kill -0 "$program_pid" 2>/dev/null || fail "the first program is gone"
[ "$(xdotool search --onlyvisible --name '^The Quillory 6.24$' | wc -l)" = 1 ] || fail "more than one program window"
wait_for_canvas "32,144,160" teal
for _ in $(seq 50); do [ -s "$install/MyFrames/frame_00000.qlp" ] && break; sleep 0.1; done
[ -s "$install/MyFrames/frame_00000.qlp" ] || fail "the first creation was not saved"

kill "$cover_pid" 2>/dev/null || true

# A handed file that does not decode: the same message as the photo dialog's choice.
"$output_dir/quillory" "$scratch/photos/notes.jpg" || fail "the third start failed"
message=$(wait_for_window "Quillory")
sleep 0.5
shot "$scratch/message.png"
grep -q "notes.jpg\" could not be opened" "$scratch/stderr" || fail "no message on standard error: $(cat "$scratch/stderr")"
xdotool windowfocus --sync "$message" key Return
wait_until_gone "Quillory"
wait_for_canvas "32,144,160" teal-after
if [ -n "${QUILLORY_E2E_SHOTS:-}" ]; then
  mkdir -p "$QUILLORY_E2E_SHOTS"
  cp "$scratch/orange.png" "$scratch/teal.png" "$scratch/message.png" "$QUILLORY_E2E_SHOTS/"
fi

"$e2e_tools/x-close-window" "$window"
wait_for_exit
[ "$exit_code" = 0 ] || fail "exit code $exit_code: $(cat "$scratch/stderr")"
echo "PASS"
