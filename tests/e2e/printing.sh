# The real program, started on its workspace, prints through the real GTK print dialog to
# "Print to File" as PDF: an 8x10 creation with a paper and the landscape orientation chosen
# in the dialog prints portrait on that paper, 8 x 10 inches at the page's corner; the next
# print, of the 6x4 format, opens the dialog with that printer and paper and prints
# landscape, 6 x 4 inches. pdfinfo reads the pages, pdftoppm draws them for measuring.
source "$(dirname "$0")/lib.sh"

for tool in pdfinfo pdftoppm pdfimages; do
  command -v "$tool" >/dev/null || fail "$tool is missing (poppler-utils, scripts/install-deps.sh)"
done

# "Print to File" writes output.pdf into the documents folder.
prints=$scratch/prints
mkdir -p "$prints"
printf 'XDG_DOCUMENTS_DIR="%s"\n' "$prints" >"$XDG_CONFIG_HOME/user-dirs.dirs"
cd "$prints"
output=$prints/output.pdf

# "r,g,b" of one screen pixel.
screen_pixel() {
  screenshot "$scratch/screen.png"
  /usr/bin/convert "$scratch/screen.png" -format "%[fx:round(255*p{$1,$2}.r)],%[fx:round(255*p{$1,$2}.g)],%[fx:round(255*p{$1,$2}.b)]" info:
}
dark() { local IFS=,; local -a c=($1); [ $((c[0] + c[1] + c[2])) -lt 360 ]; }
selection_blue() { local IFS=,; local -a c=($1); [ "${c[2]}" -gt 170 ] && [ "${c[0]}" -lt 140 ]; }

export QUILLORY_FIRST_SCREEN=workspace
start_program
window=$(wait_for_window "The Quillory 6.24")
eval "$(xdotool getwindowgeometry --shell "$window")"
win_x=$X win_y=$Y

# Presses a format button (workspace x) until it shows chosen, in the accent fill.
choose_format() {
  local x=$1
  for _ in $(seq 20); do
    xdotool mousemove --window "$window" "$x" 35 click 1
    sleep 0.3
    if dark "$(screen_pixel $((win_x + x)) $((win_y + 46)))"; then return 0; fi
  done
  fail "the format button at x $x did not show chosen"
}

# Presses the print button and waits for the dialog; sets dialog (its window id).
open_print_dialog() {
  xdotool mousemove --window "$window" 610 525 click 1
  dialog=$(wait_for_window "Print")
  sleep 1  # the printer list fills in from the print backends
}

# Presses the dialog's Print button and waits for the whole PDF.
print_and_wait() {
  xdotool mousemove --window "$dialog" 580 486 click 1
  for _ in $(seq 100); do
    if [ -s "$output" ] && pdfinfo "$output" >/dev/null 2>&1; then return 0; fi
    kill -0 "$program_pid" 2>/dev/null || fail "the program exited: $(cat "$scratch/stderr")"
    sleep 0.1
  done
  fail "no PDF was printed: $(cat "$scratch/stderr")"
}

# "width height" of the page in points.
page_size() { pdfinfo "$1" | sed -n 's/^Page size: *\([0-9.]*\) x \([0-9.]*\) pts.*/\1 \2/p'; }
near() { awk -v a="$1" -v b="$2" -v d="$3" 'BEGIN { exit !((a - b) <= d && (b - a) <= d) }'; }

# The picture on the page drawn at 50 dpi: "width height left top" of what is not white paper.
picture_box() {
  pdftoppm -r 50 -png -singlefile "$1" "$scratch/page"
  # A white border, so the picture touching the paper's corner is not taken for background.
  /usr/bin/convert "$scratch/page.png" -bordercolor white -border 1 -fuzz 15% -format "%@" info: |
    sed 's/^\([0-9]*\)x\([0-9]*\)+\([0-9]*\)+\([0-9]*\)$/\1 \2 \3 \4/' |
    awk '{ print $1, $2, $3 - 1, $4 - 1 }'
}

check_picture() {
  local pdf=$1 width=$2 height=$3
  local box
  box=($(picture_box "$pdf"))
  [ "${#box[@]}" = 4 ] || fail "could not measure the picture in $pdf"
  near "${box[0]}" "$width" 1 && near "${box[1]}" "$height" 1 ||
    fail "the picture is ${box[0]} x ${box[1]} pixels at 50 dpi, not $width x $height"
  near "${box[2]}" 0 1 && near "${box[3]}" 0 1 || fail "the picture starts at ${box[2]}, ${box[3]}, not at the corner"
}

# ----- First print: 8x10, with the paper and a landscape orientation chosen in the dialog.
choose_format 380
open_print_dialog
for _ in $(seq 10); do
  xdotool mousemove --window "$dialog" 80 86 click 1  # the "Print to File" row
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  if selection_blue "$(screen_pixel $((X + 300)) $((Y + 86)))"; then break; fi
done
selection_blue "$(screen_pixel $((X + 300)) $((Y + 86)))" || fail "\"Print to File\" could not be chosen"
xdotool mousemove --window "$dialog" 138 17 click 1  # the Page Setup tab
sleep 0.5
xdotool mousemove --window "$dialog" 517 209 click 5  # paper size: from A4 one down, A4 Extra
sleep 0.3
xdotool mousemove --window "$dialog" 517 249 click 5  # orientation: Landscape
sleep 0.3
print_and_wait

[ "$(pdfinfo "$output" | sed -n 's/^Pages: *//p')" = 1 ] || fail "the print has not one page"
size=($(page_size "$output"))
# A4 Extra, 235.5 x 322.3 mm, upright whatever the dialog said: 8x10 is a portrait format.
near "${size[0]}" 667.56 0.5 && near "${size[1]}" 913.61 0.5 || fail "the page is ${size[*]} points, not A4 Extra upright"
check_picture "$output" 400 500
# The picture went to the page at 300 pixels per inch, not at the printer's 600.
ppi=$(pdfimages -list "$output" | awk 'NR > 2 { print $13 }' | sort -n | tail -n 1)
[ -n "$ppi" ] && [ "$ppi" -le 301 ] || fail "the picture is embedded at ${ppi:-no} pixels per inch"
mv "$output" "$prints/first.pdf"

# ----- Second print: 6x4; the dialog keeps "Print to File" and the paper.
choose_format 760
open_print_dialog
print_and_wait
size=($(page_size "$output"))
near "${size[0]}" 913.61 0.5 && near "${size[1]}" 667.56 0.5 || fail "the page is ${size[*]} points, not A4 Extra across"
check_picture "$output" 300 200

"$e2e_tools/x-close-window" "$window"
wait_for_exit
[ "$exit_code" = 0 ] || fail "exit code $exit_code: $(cat "$scratch/stderr")"
echo "PASS"
