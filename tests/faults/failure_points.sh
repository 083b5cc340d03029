#!/usr/bin/env bash
# Failure at every I/O point: each writing operation (a project save, a high-resolution
# export, the wallpaper, a setting, a frame-index build, a pack, a frame pack's install) is run once for every call of
# open, write, fsync, rename and close it makes, that call failing (ENOSPC, EIO and EACCES in
# turn) through the preloaded fault-injection library. After every run: each file or folder
# it writes is whole, either as before or as a clean run leaves it; nothing else is left
# beside them; anything left as before was reported (a message, or exit 1 with a reason);
# and the next run without faults succeeds.
# Usage: failure_points.sh FAULT_DRIVER FAULT_LIBRARY QUILLORY_PACK [OPERATIONS]
# OPERATIONS: any of save export wallpaper setting index pack install (default: all).
set -u
driver=$1
library=$2
pack_tool=$3
operations=${4:-save export wallpaper setting index pack install}
for needed in "$driver" "$library" "$pack_tool"; do
  [ -e "$needed" ] || { echo "missing $needed: build it first" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data QUILLORY_INDEX_THREADS=1 GSETTINGS_BACKEND=memory
mkdir -p "$work/install" "$work/config" "$work/data" "$work/out" "$work/packs" "$work/art"
install=$work/install/
errors=(ENOSPC EIO EACCES)
failures=0
summary=""

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

same() {  # same PATH SNAPSHOT: a file or folder exactly as kept
  if [ -d "$1" ]; then diff -r "$1" "$2" >/dev/null 2>&1; else cmp -s "$1" "$2"; fi
}

# The operations. Each is one command line; TARGETS are what it writes, FOLDERS where
# nothing else may be left.
op_command() {
  case $1 in
    save) echo "$driver save-project $install $2" ;;
    export) echo "$driver export $install $2 $work/out/creation.jpg" ;;
    wallpaper) echo "$driver wallpaper $install $2" ;;
    setting) echo "$driver setting $((40 + $2))" ;;
    index) echo "$pack_tool index $install Oak" ;;
    pack) echo "$pack_tool create $work/packs/frame.pak $(pack_inputs "$2")" ;;
    # A copy of the tool, with a home of its own: where a fault hides the install folder's
    # setting, the install falls back to the tool's own folder or the user's, both in $work.
    install) echo "env XDG_CONFIG_HOME=$work/install-config HOME=$work/home $work/bin/quillory-pack install --replace $work/frame-pack-$2" ;;
  esac
}
pack_inputs() { if [ "$1" = 1 ]; then echo "$work/art/Frame1.png"; else echo "$work/art/Frame1.png $work/art/Frame2.png $work/art/Frame3.png"; fi; }
op_targets() {
  case $1 in
    save) echo "${install}MyFrames/frame_00001.qlp ${install}MyFrames/frame_00001.jpg $XDG_CONFIG_HOME/quillory/settings.ini" ;;
    export) echo "$work/out/creation.jpg" ;;
    wallpaper) echo "$XDG_DATA_HOME/quillory/FrameWallpaper.bmp" ;;
    setting) echo "$XDG_CONFIG_HOME/quillory/settings.ini" ;;
    index) echo "${install}6X4/Oak/TAGS" ;;
    pack) echo "$work/packs/frame.pak" ;;
    install) for art in 8X10 10X8 4X6 6X4; do echo "$work/installed/$art/Oak"; done ;;
  esac
}
op_folders() {
  case $1 in
    save) echo "${install}MyFrames $XDG_CONFIG_HOME/quillory" ;;
    export) echo "$work/out" ;;
    wallpaper) echo "$XDG_DATA_HOME/quillory" ;;
    setting) echo "$XDG_CONFIG_HOME/quillory" ;;
    index) echo "${install}6X4/Oak" ;;
    pack) echo "$work/packs" ;;
    install) echo "$work/installed $work/installed/8X10 $work/installed/10X8 $work/installed/4X6 $work/installed/6X4" ;;
  esac
}
# The driver arms the library around the operation itself; a tool is counted whole.
op_arm() {
  case $1 in
    index | pack | install) echo "QUILLORY_FAULT_ARMED_WHOLE=1" ;;
    *) echo "QUILLORY_FAULT_ARM=$work/.arm" ;;
  esac
}
# Makes the variant's inputs: the index is built from a pack of one frame, then of three; a
# frame pack to install holds one frame, then three, in each art folder.
op_inputs() {
  if [ "$1" = install ] && [ ! -d "$work/frame-pack-$2" ]; then
    for art in 8X10 10X8 4X6 6X4; do
      mkdir -p "$work/frame-pack-$2/$art/Oak"
      "$pack_tool" create "$work/frame-pack-$2/$art/Oak/frame.pak" $(pack_inputs "$2") >/dev/null || fail "frame pack"
    done
    "$driver" tag "$work/frame-pack-$2/6X4/Oak/tag.bmp" || fail "tag picture"
  fi
  if [ "$1" = index ]; then
    mkdir -p "${install}6X4/Oak"
    "$pack_tool" create "${install}6X4/Oak/frame.pak" $(pack_inputs "$2") >/dev/null || fail "index pack"
  fi
}

run() {  # run OP VARIANT [environment...]: status in $status, standard error in $work/err
  local op=$1 variant=$2
  shift 2
  env "$@" $(op_command "$op" "$variant") >/dev/null 2>"$work/err"
  status=$?
}

keep() {  # keep OP NAME: snapshots of the targets and the folders' listings
  local i=0 target
  rm -rf "$work/kept/$2" && mkdir -p "$work/kept/$2"
  for target in $(op_targets "$1"); do cp -a "$target" "$work/kept/$2/$i"; i=$((i + 1)); done
  for folder in $(op_folders "$1"); do ls -A "$folder"; done >"$work/kept/$2/listing"
}
restore() {  # restore OP NAME
  local i=0 target
  for target in $(op_targets "$1"); do rm -rf "$target"; cp -a "$work/kept/$2/$i" "$target"; i=$((i + 1)); done
}

"$driver" frames "$work/art" || { echo "cannot write the frame art" >&2; exit 1; }
# quillory-pack install installs into the install folder its settings name.
mkdir -p "$work/install-config/quillory" "$work/installed" "$work/bin" "$work/home"
cp "$pack_tool" "$work/bin/quillory-pack"
printf '[Quillory]\nInstallPath=%s/installed/\n' "$work" >"$work/install-config/quillory/settings.ini"
# The settings file exists before the first save, so every operation replaces something.
"$driver" setting 1 || exit 1

for op in $operations; do
  op_inputs "$op" 1
  run "$op" 1
  [ "$status" = 0 ] || { fail "$op: the first clean run failed: $(cat "$work/err")"; continue; }
  keep "$op" old
  op_inputs "$op" 2
  rm -f "$work/counts"
  run "$op" 2 "$(op_arm "$op")" QUILLORY_FAULT_REPORT="$work/counts" LD_PRELOAD="$library"
  [ "$status" = 0 ] || { fail "$op: the counting run failed: $(cat "$work/err")"; continue; }
  keep "$op" new
  tried=0
  for kind in open write fsync rename close; do
    calls=$(awk -v kind="$kind" '$1 == kind { print $2 }' "$work/counts")
    for ((n = 1; n <= calls; n++)); do
      restore "$op" old
      error=${errors[$((tried % 3))]}
      run "$op" 2 "$(op_arm "$op")" QUILLORY_FAULT_CALL="$kind" QUILLORY_FAULT_AT="$n" \
        QUILLORY_FAULT_ERRNO="$error" LD_PRELOAD="$library"
      tried=$((tried + 1))
      where="$op, $kind $n of $calls ($error)"
      reported=no
      if [ "$status" != 0 ] || grep -q "quillory" "$work/err"; then reported=yes; fi
      [ "$status" = 0 ] || [ "$status" = 1 ] || fail "$where: exit status $status: $(cat "$work/err")"
      i=0
      for target in $(op_targets "$op"); do
        if same "$target" "$work/kept/new/$i"; then
          :
        elif same "$target" "$work/kept/old/$i"; then
          [ "$reported" = yes ] || fail "$where: $target was left as before and nothing was reported"
        else
          fail "$where: $target is neither the old nor the new one"
        fi
        i=$((i + 1))
      done
      for folder in $(op_folders "$op"); do ls -A "$folder"; done >"$work/listing"
      cmp -s "$work/listing" "$work/kept/new/listing" || cmp -s "$work/listing" "$work/kept/old/listing" ||
        fail "$where: left behind: $(diff "$work/kept/new/listing" "$work/listing" | grep '^>' | tr '\n' ' ')"
      # The next run, without faults, succeeds from whatever was left.
      run "$op" 2
      [ "$status" = 0 ] || fail "$where: the next run failed: $(cat "$work/err")"
      i=0
      for target in $(op_targets "$op"); do
        same "$target" "$work/kept/new/$i" || fail "$where: the next run did not write $target"
        i=$((i + 1))
      done
    done
  done
  summary+="$op: $tried failure points; "
done
echo "${summary%; }"
[ "$failures" = 0 ] && echo "every failure point left the old or the new files and was reported" && exit 0
echo "$failures problems" >&2
exit 1
