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
