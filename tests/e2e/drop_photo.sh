# Photos dragged from a file manager (an XDND drag sent by the test, its files as file://
# addresses): dropped on the main menu, one begins a new creation on the workspace; dropped
# on the workspace's canvas, another replaces the photo of the same creation; a dropped file
# that is no image, or a file of another machine, is explained in a message box and changes
# nothing.
source "$(dirname "$0")/lib.sh"

make_install_folder GameArt
mkdir -p "$scratch/photos"
orange="$scratch/photos/summer garden #1.png"  # spaces and a '#' travel percent-encoded
/usr/bin/convert -size 900x600 xc:'#e07020' "$orange"
/usr/bin/convert -size 600x900 xc:'#2090a0' -quality 95 "$scratch/photos/teal.jpg"
printf 'not a photo\n' >"$scratch/photos/notes.txt"

export QUILLORY_FIRST_SCREEN=main-menu
start_program
window=$(wait_for_window "The Quillory 6.24")
eval "$(xdotool getwindowgeometry --shell "$window")"
shot() {
  screenshot "$scratch/screen.png"
  /usr/bin/convert "$scratch/screen.png" -crop "800x600+$X+$Y" +repage "$1"
}
drop() { "$e2e_tools/x-drop-files" "$window" "$@" || fail "the drop was not taken: $*"; }
# A point of the 6x4 canvas that both photos cover (a new photo is placed from its top-left).
wait_for_canvas() {
  for _ in $(seq 150); do
    shot "$scratch/$2.png"
    close_to "$(pixel "$scratch/$2.png" 250 250)" "$1" 20 && return 0
    sleep 0.1
  done
  fail "the canvas shows $(pixel "$scratch/$2.png" 250 250), not the photo's $1"
}
# The message box titled "Quillory": GTK's drop handling leaves a mapped 1 x 1 window of that
# name at (-99, -99) too.
wait_for_message_box() {
  local id
  for _ in $(seq 200); do
    for id in $(xdotool search --onlyvisible --name '^Quillory$' 2>/dev/null); do
      eval "$(xdotool getwindowgeometry --shell "$id" | sed 's/^/box_/')"
      if [ "$box_WIDTH" -gt 100 ]; then echo "$id"; return 0; fi
    done
    sleep 0.1
  done
  fail "no message box appeared"
}
message_box_shown() {
  local id
  for id in $(xdotool search --onlyvisible --name '^Quillory$' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id" | sed 's/^/box_/')"
    [ "$box_WIDTH" -gt 100 ] && return 0
  done
  return 1
}
close_message_box() {
  xdotool windowfocus --sync "$1" key Return
  for _ in $(seq 100); do message_box_shown || return 0; sleep 0.1; done
  fail "the message box did not go away"
}
next_project() { sed -n 's/^KVNextProject=//p' "$XDG_CONFIG_HOME/quillory/settings.ini"; }

sleep 1
shot "$scratch/menu.png"
drop 250 330 "$orange"
wait_for_canvas "224,112,32" dropped-on-menu
[ "$(next_project)" = 1 ] || fail "the drop on the menu did not take a new project number ($(next_project))"

# A file of another machine: its path here names some other file (here, a photo), which must
# not be taken for it.
drop 414 282 "file://elsewhere.example$scratch/photos/teal.jpg"
message=$(wait_for_message_box)
grep -q "file://elsewhere.example$scratch/photos/teal.jpg\" could not be opened" "$scratch/stderr" ||
  fail "a file of another host was not refused by its address: $(cat "$scratch/stderr")"
close_message_box "$message"
wait_for_canvas "224,112,32" after-remote-file

drop 414 282 "$scratch/photos/teal.jpg"
wait_for_canvas "32,144,160" dropped-on-workspace
[ "$(next_project)" = 1 ] || fail "the drop on the workspace began a new creation"

drop 414 282 "$scratch/photos/notes.txt"
message=$(wait_for_message_box)
sleep 0.5
shot "$scratch/not-an-image.png"
grep -q "notes.txt\" could not be opened" "$scratch/stderr" || fail "no message on standard error: $(cat "$scratch/stderr")"
close_message_box "$message"
wait_for_canvas "32,144,160" after-message
if [ -n "${QUILLORY_E2E_SHOTS:-}" ]; then
  mkdir -p "$QUILLORY_E2E_SHOTS"
  cp "$scratch"/{menu,dropped-on-menu,dropped-on-workspace,not-an-image}.png "$QUILLORY_E2E_SHOTS/"
fi

"$e2e_tools/x-close-window" "$window"
wait_for_exit
[ "$exit_code" = 0 ] || fail "exit code $exit_code: $(cat "$scratch/stderr")"
echo "PASS"
