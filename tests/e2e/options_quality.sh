# The real program, started on its options screen, stores a JPEG quality chosen with the
# mouse and shows that button chosen, drawn from the default art; then it closes cleanly.
source "$(dirname "$0")/lib.sh"

pack=$output_dir/GameArt/qy_00.qy8
[ -f "$pack" ] || fail "no default art in $output_dir (build without -DQUILLORY_ART=OFF)"
[ -x "$output_dir/quillory-pack" ] || fail "no quillory-pack in $output_dir"

# The two looks of the quality-100 button, as the program draws them (one column narrower).
"$output_dir/quillory-pack" image 100.png "$pack" "$scratch/100.png" >/dev/null
"$output_dir/quillory-pack" image 100_over.png "$pack" "$scratch/100_over.png" >/dev/null

# "r,g,b,a" of one pixel, 0-255 each.
pixel() {
  /usr/bin/convert "$1" -format "%[fx:round(255*p{$2,$3}.r)],%[fx:round(255*p{$2,$3}.g)],%[fx:round(255*p{$2,$3}.b)],%[fx:round(255*p{$2,$3}.a)]" info:
}

# A point of the button where both looks are opaque and differ, so one pixel tells them apart.
probe=
for point in "23 20" "15 20" "30 20" "23 12" "23 28" "10 10" "35 30"; do
  set -- $point
  normal=$(pixel "$scratch/100.png" "$1" "$2")
  chosen=$(pixel "$scratch/100_over.png" "$1" "$2")
  if [ "${normal##*,}" = 255 ] && [ "${chosen##*,}" = 255 ] && [ "$normal" != "$chosen" ]; then
    probe=$point
    break
  fi
done
[ -n "$probe" ] || fail "the art's 100.png and 100_over.png cannot be told apart at any probe point"
set -- $probe
dx=$1 dy=$2
chosen_rgb=${chosen%,*}

export QUILLORY_FIRST_SCREEN=options
start_program
window=$(wait_for_window "The Quillory 6.24")
eval "$(xdotool getwindowgeometry --shell "$window")"
button_x=$((X + 573 + dx)) button_y=$((Y + 107 + dy))

# Screen pixels as "r,g,b", compared allowing for rounding in the X server's colour path.
screen_rgb() {
  screenshot "$scratch/screen.png"
  local p
  p=$(pixel "$scratch/screen.png" "$button_x" "$button_y")
  echo "${p%,*}"
}
close_to() {
  local IFS=,
  local -a a=($1) b=($2)
  for i in 0 1 2; do
    local d=$((a[i] - b[i]))
    [ "${d#-}" -le 3 ] || return 1
  done
}

# The options screen is up when its quality-100 button shows, not yet chosen.
shown=
for _ in $(seq 100); do
  if close_to "$(screen_rgb)" "${normal%,*}"; then shown=1; break; fi
  sleep 0.1
done
[ -n "$shown" ] || fail "the options screen did not show 100.png at the button (screen: $(screen_rgb))"

xdotool mousemove --window "$window" 590 125 click 1

settings=$XDG_CONFIG_HOME/quillory/settings.ini
stored=
for _ in $(seq 100); do
  if grep -qx 'CompValue=100' "$settings" 2>/dev/null; then stored=1; break; fi
  sleep 0.1
done
[ -n "$stored" ] || fail "CompValue=100 was not stored: $(cat "$settings" 2>/dev/null)"

chosen_shown=
for _ in $(seq 50); do
  if close_to "$(screen_rgb)" "$chosen_rgb"; then chosen_shown=1; break; fi
  sleep 0.1
done
[ -n "$chosen_shown" ] || fail "the screen shows $(screen_rgb) at the button, not 100_over.png's $chosen_rgb"

"$e2e_tools/x-close-window" "$window"
wait_for_exit
[ "$exit_code" = 0 ] || fail "exit code $exit_code: $(cat "$scratch/stderr")"
echo "PASS"
