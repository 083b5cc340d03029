# The real program, started on its options screen, prints the calibration test page through
# the real GTK print dialog to "Print to File" (A4, no margins), then takes measurements typed
# into its GTK measurement dialog and stores the calibration they give: the cross measured
# 1 mm right of and 1 mm above its true 25.4 mm, the rulers 98 % and 102 % of their 127 mm.
# Across: printer stretch 0.98, shift 26.4 mm - 0.98 x 25.4 mm = 1.508 mm, so the corner moves
# -1.508 / 0.98 mm = -5.8 screen pixels at 96 dpi and the width becomes 100 / 0.98 = 102 %;
# down, likewise, +5.6 pixels and 98 %.
source "$(dirname "$0")/lib.sh"

for tool in pdfinfo pdftoppm; do
  command -v "$tool" >/dev/null || fail "$tool is missing (poppler-utils, scripts/install-deps.sh)"
done

prints=$scratch/prints
mkdir -p "$prints"
printf 'XDG_DOCUMENTS_DIR="%s"\n' "$prints" >"$XDG_CONFIG_HOME/user-dirs.dirs"
cd "$prints"
output=$prints/output.pdf
settings=$XDG_CONFIG_HOME/quillory/settings.ini

selection_blue() { local IFS=,; local -a c=($1); [ "${c[2]}" -gt 170 ] && [ "${c[0]}" -lt 140 ]; }
screen_pixel() {
  screenshot "$scratch/screen.png"
  pixel "$scratch/screen.png" "$1" "$2"
}

export QUILLORY_FIRST_SCREEN=options
start_program
window=$(wait_for_window "The Quillory 6.24")
sleep 1

# "Print a test page", beside the calibration boxes.
xdotool mousemove --window "$window" 390 547 click 1
dialog=$(wait_for_window "Print")
sleep 1  # the printer list fills in from the print backends
for _ in $(seq 10); do
  xdotool mousemove --window "$dialog" 80 86 click 1  # the "Print to File" row
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  if selection_blue "$(screen_pixel $((X + 300)) $((Y + 86)))"; then break; fi
done
selection_blue "$(screen_pixel $((X + 300)) $((Y + 86)))" || fail "\"Print to File\" could not be chosen"
xdotool mousemove --window "$dialog" 580 486 click 1

measurements=$(wait_for_window "Print calibration")
[ -s "$output" ] && pdfinfo "$output" >/dev/null 2>&1 || fail "the test page was not printed before the measurements were asked"
pdfinfo "$output" | grep -q "^Title: *Morvanta - Print calibration page" || fail "the print is not the calibration page"
# The page is not blank: the rulers and the text are drawn.
pdftoppm -r 30 -png -singlefile "$output" "$scratch/page"
[ "$(dark_pixels "$scratch/page.png" 200x200+0+0)" -gt 200 ] || fail "the calibration page shows no rulers"

# Millimetres are chosen; the first box has the focus.
for _ in 1 2 3; do
  xdotool windowfocus --sync "$measurements"
  sleep 0.5
  xdotool type --delay 30 "26.4"
  xdotool key --delay 50 Tab
  xdotool type --delay 30 "24,4"
  xdotool key --delay 50 Tab
  xdotool type --delay 30 "124.46"
  xdotool key --delay 50 Tab
  xdotool type --delay 30 "129.54"
  xdotool key --delay 50 Return
  sleep 1
  xdotool search --onlyvisible --name "^Print calibration\$" >/dev/null 2>&1 || break
done
wait_until_gone "Print calibration"

# The settings are stored at once, and a message says what they are.
stored=
for _ in $(seq 50); do
  if grep -qx 'HORZ_OFF=-6' "$settings" 2>/dev/null && grep -qx 'VERT_OFF=6' "$settings" &&
    grep -qx 'HORZ_PCT=102' "$settings" && grep -qx 'VERT_PCT=98' "$settings"; then
    stored=1
    break
  fi
  sleep 0.1
done
[ -n "$stored" ] || fail "the calibration -6, 6, 102, 98 was not stored: $(cat "$settings" 2>/dev/null)"
notice=$(wait_for_window "Quillory")
for _ in 1 2 3; do
  sleep 0.5
  xdotool windowfocus --sync "$notice"
  xdotool key --delay 50 Return
  sleep 0.5
  xdotool search --onlyvisible --name "^Quillory\$" >/dev/null 2>&1 || break
done
wait_until_gone "Quillory"
kill -0 "$program_pid" 2>/dev/null || fail "the program exited: $(cat "$scratch/stderr")"

"$e2e_tools/x-close-window" "$window"
wait_for_exit
[ "$exit_code" = 0 ] || fail "exit code $exit_code: $(cat "$scratch/stderr")"
echo "PASS"
