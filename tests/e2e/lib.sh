# Shared by the end-to-end tests: start the real program on the X display the tests run on,
# find its window, take screenshots. Sourced, not run.
set -euo pipefail

output_dir=$1
e2e_tools=$(dirname "$output_dir")/tests
scratch=$(mktemp -d /tmp/quillory-e2e-XXXXXX)
export XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data GSETTINGS_BACKEND=memory
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
program_pid=

cleanup() {
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then kill -9 "$program_pid"; fi
  [ -n "${KEEP_SCRATCH:-}" ] || rm -rf "$scratch"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

if [ -z "${DISPLAY:-}" ]; then fail "no X display: run the end-to-end tests under xvfb-run"; fi

start_program() {
  "$output_dir/quillory" "$@" >"$scratch/stdout" 2>"$scratch/stderr" &
  program_pid=$!
}

# Waits up to 20 s for a visible window with this exact title; prints its id.
wait_for_window() {
  local title=$1 id=
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    kill -0 "$program_pid" 2>/dev/null || fail "the program exited early: $(cat "$scratch/stderr")"
    sleep 0.1
  done
  fail "no window titled '$title' appeared"
}

screenshot() { /usr/bin/import -window root "png:$1"; }

# Waits up to 20 s for the program to end; sets exit_code. (Not in a subshell: only this
# shell can wait for the program.)
exit_code=
wait_for_exit() {
  for _ in $(seq 200); do
    if ! kill -0 "$program_pid" 2>/dev/null; then
      exit_code=0
      wait "$program_pid" || exit_code=$?
      program_pid=
      return 0
    fi
    sleep 0.1
  done
  fail "the program did not end"
}

# "r,g,b" of one pixel of a picture, 0-255 each.
pixel() {
  /usr/bin/convert "$1" -format "%[fx:round(255*p{$2,$3}.r)],%[fx:round(255*p{$2,$3}.g)],%[fx:round(255*p{$2,$3}.b)]" info:
}

# Whether two "r,g,b" lie within $3 (default 12) of each other in every channel.
close_to() {
  local IFS=,
  local -a a=($1) b=($2)
  for i in 0 1 2; do
    local d=$((a[i] - b[i]))
    [ "${d#-}" -le "${3:-12}" ] || return 1
  done
}

# How many pixels of a rectangle (WxH+X+Y) of the picture are dark (text drawn in black).
dark_pixels() {
  /usr/bin/convert "$1" -crop "$2" +repage -colorspace gray -threshold 35% -negate -format "%[fx:round(w*h*mean)]" info:
}

# An install folder of the test's own under $scratch/install with copies of the named art
# folders, and settings that point the program at it (further "Name=value" lines after --).
# Projects and frame indexes then land there, never in the build's folder.
make_install_folder() {
  install=$scratch/install
  mkdir -p "$install" "$XDG_CONFIG_HOME/quillory"
  local folder settings=()
  while [ $# -gt 0 ]; do
    if [ "$1" = -- ]; then shift; settings=("$@"); break; fi
    [ -d "$output_dir/$1" ] || fail "no default art $1 in $output_dir (build without -DQUILLORY_ART=OFF)"
    cp -r "$output_dir/$1" "$install/"
    shift
  done
  { printf '[Quillory]\nInstallPath=%s\n' "$install"; for line in "${settings[@]}"; do printf '%s\n' "$line"; done; } \
    >"$XDG_CONFIG_HOME/quillory/settings.ini"
}

# Waits up to 20 s for a visible window with this exact title to go away.
wait_until_gone() {
  for _ in $(seq 200); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  screenshot "$scratch/not-gone.png" || true
  fail "the window '$1' did not go away (screenshot: $scratch/not-gone.png)"
}

# Types a path into the GTK file dialog titled $1, as a person does; a dialog that has only
# just appeared may not take the keys yet (on a busy machine for seconds), so the typing is
# tried again, a little later each time, until it closes.
answer_file_dialog() {
  local dialog attempt
  dialog=$(wait_for_window "$1")
  for attempt in 1 2 3 4 5; do
    sleep 1
    xdotool windowfocus --sync "$dialog"
    # Ctrl+L gives the location field the focus. The folder goes first and the name once
    # the dialog has moved there: while it lists a folder it may reset what is being typed.
    xdotool key --delay 50 ctrl+l
    sleep 0.3
    xdotool key --delay 50 ctrl+a
    xdotool type --delay 20 "$(dirname "$2")/"
    sleep "$attempt"
    xdotool type --delay 20 "$(basename "$2")"
    sleep 0.5
    xdotool key --delay 50 Return
    sleep 1
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || break
  done
  wait_until_gone "$1"
  # Under Xvfb without a window manager the first click after the file chooser reaches no
  # window of the program; a click on the plain background at (400, 590) of the program's
  # window $window takes that place.
  sleep 0.5
  xdotool mousemove --window "$window" 400 590 click 1
}
