# The real program starts under X with its 800 x 600 window and ends with exit code 0 when
# that window is closed, leaving no process behind.
source "$(dirname "$0")/lib.sh"

start_program
window=$(wait_for_window "The Quillory 6.24")
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" = 800 ] && [ "$HEIGHT" = 600 ] || fail "window is ${WIDTH}x${HEIGHT}, not 800x600"
screenshot "$scratch/started.png"

"$e2e_tools/x-close-window" "$window"
wait_for_exit
[ "$exit_code" = 0 ] || fail "exit code $exit_code: $(tail -n 5 "$scratch/stderr")"
if pgrep -f "$output_dir/quillory\$" >/dev/null; then fail "a quillory process is left behind"; fi
echo "PASS"
