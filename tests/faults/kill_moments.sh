#!/usr/bin/env bash
# kill -9 at random moments (fixed seed): a real quillory-render writing over its output, a
# real quillory-pack index replacing a TAGS folder, a real quillory-pack install replacing a
# frame group, and the program's project save (run by the
# headless driver), each killed at 50 moments spread over the time a whole run takes. After
# every kill: the output is the old picture or the new one; the project file is the old or
# the new one, 29012 bytes, and opens; TAGS is the old index or the new one, complete; each
# art folder of an installed frame group is the old group or the new one, and the group as a
# whole is once the next install has run; and
# the next run finishes the work and leaves nothing of the killed ones (no folder beside
# TAGS, no temporary file beside a project or picture).
# Usage: kill_moments.sh FAULT_DRIVER QUILLORY_PACK QUILLORY_RENDER [MOMENTS]
set -u
driver=$1
pack_tool=$2
render=$3
moments=${4:-50}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data QUILLORY_INDEX_THREADS=2 GSETTINGS_BACKEND=memory
install=$work/install/
mkdir -p "$work/art" "${install}6X4/Oak" "$work/out"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
RANDOM=20261221

"$driver" frames "$work/art" 8 1200 800 || exit 1
cp "$work/art/Frame2.png" "$work/art/Oak.png"
cp "$work/art/Frame1.png" "${install}photo.png"
"$pack_tool" create "${install}6X4/Oak/frame.pak" "$work/art"/*.png || exit 1

milliseconds() { date +%s%3N; }
# Runs COMMAND... and kills it after a random moment within `span` milliseconds.
kill_at_random() {
  local delay=$((RANDOM % (span + 1)))
  "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep "$(printf '0.%03d' "$delay")"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}
span_of() {  # span_of COMMAND...: a whole run's time in milliseconds, plus a fifth
  local start
  start=$(milliseconds)
  "$@" >/dev/null 2>&1 || fail "a clean run of $* failed"
  span=$(($(milliseconds) - start))
  span=$((span + span / 5 + 1))
  [ "$span" -lt 1000 ] || span=999
}
opens() { "$render" --install-folder "$install" "$1" "$work/opens.jpg" >/dev/null 2>&1; }

# ----- the project save -----
project=${install}MyFrames/frame_00001.qlp
picture=${install}MyFrames/frame_00001.jpg
"$driver" save-project "$install" 1 || fail "first save"
cp "$project" "$work/old.qlp"; cp "$picture" "$work/old.jpg"
span_of "$driver" save-project "$install" 2
save_span=$span
cp "$project" "$work/new.qlp"; cp "$picture" "$work/new.jpg"
cmp -s "$work/old.qlp" "$work/new.qlp" && fail "the two saves wrote the same project file"
for ((i = 0; i < moments; i++)); do
  cp "$work/old.qlp" "$project"; cp "$work/old.jpg" "$picture"
  kill_at_random "$driver" save-project "$install" 2
  cmp -s "$project" "$work/old.qlp" || cmp -s "$project" "$work/new.qlp" || fail "save kill $i: the project file is neither"
  [ "$(stat -c %s "$project")" = 29012 ] || fail "save kill $i: the project file is not 29012 bytes"
  opens "$project" || fail "save kill $i: the project file does not open"
  cmp -s "$picture" "$work/old.jpg" || cmp -s "$picture" "$work/new.jpg" || fail "save kill $i: the picture is neither"
done
save_left=$(find "${install}MyFrames" -name '.*.tmp' | wc -l)
# The next save removes the temporary files that killed saves left.
"$driver" save-project "$install" 2 || fail "the save after the kills failed"
[ -z "$(find "${install}MyFrames" -name '.*.tmp')" ] || fail "temporary files of killed saves stay after the next save"

# ----- quillory-render -----
output=$work/out/render.jpg
"$render" --install-folder "$install" "$work/old.qlp" "$output" || fail "first render"
cp "$output" "$work/old-render.jpg"
span_of "$render" --install-folder "$install" --profile highres "$work/new.qlp" "$output"
render_span=$span
cp "$output" "$work/new-render.jpg"
for ((i = 0; i < moments; i++)); do
  cp "$work/old-render.jpg" "$output"
  kill_at_random "$render" --install-folder "$install" --profile highres "$work/new.qlp" "$output"
  cmp -s "$output" "$work/old-render.jpg" || cmp -s "$output" "$work/new-render.jpg" ||
    fail "render kill $i: the output is neither the old picture nor the new one"
done
render_left=$(find "$work/out" -name '.*.tmp' | wc -l)
"$render" --install-folder "$install" "$work/new.qlp" "$output" || fail "the render after the kills failed"
[ -z "$(find "$work/out" -name '.*.tmp')" ] || fail "temporary files of killed renders stay after the next render"

# ----- quillory-pack index -----
tags=${install}6X4/Oak/TAGS
group=${install}6X4/Oak
cp "${group}/frame.pak" "$work/all.pak"
"$pack_tool" create "${group}/frame.pak" "$work/art/Frame1.png" >/dev/null || fail "one-frame pack"
"$pack_tool" index "$install" Oak >/dev/null 2>&1 || fail "first index"
cp -a "$tags" "$work/old-tags"
cp "$work/all.pak" "${group}/frame.pak"
span_of "$pack_tool" index "$install" Oak
index_span=$span
cp -a "$tags" "$work/new-tags"
for ((i = 0; i < moments; i++)); do
  # Every other kill is of a first build, with no TAGS before it.
  rm -rf "$tags"
  [ $((i % 2)) = 0 ] && cp -a "$work/old-tags" "$tags"
  kill_at_random "$pack_tool" index "$install" Oak
  if [ -e "$tags" ]; then
    diff -r "$tags" "$work/old-tags" >/dev/null || diff -r "$tags" "$work/new-tags" >/dev/null ||
      fail "index kill $i: TAGS is neither the old index nor the new one: $(ls -A "$tags" | tr '\n' ' ')"
  elif [ $((i % 2)) = 0 ]; then
    fail "index kill $i: the old TAGS is gone"
  fi
  # The next run completes the index and removes what the killed one left.
  "$pack_tool" index "$install" Oak >/dev/null 2>&1 || fail "index kill $i: the next run failed"
  diff -r "$tags" "$work/new-tags" >/dev/null || fail "index kill $i: the next run did not build the index"
  [ "$(ls -A "$group" | tr '\n' ' ')" = "TAGS frame.pak " ] ||
    fail "index kill $i: left beside TAGS after the next run: $(ls -A "$group" | tr '\n' ' ')"
done

# ----- quillory-pack install -----
# A frame pack of one frame replaced by one of three. A kill between the exchanges of a
# group's four art folders leaves the group partly new; the next install, even one that
# installs nothing, finishes it from the killed run's journal.
installed=$work/installed
mkdir -p "$work/install-config/quillory" "$work/bin" "$work/home" "$installed"
cp "$pack_tool" "$work/bin/quillory-pack"
printf '[Quillory]\nInstallPath=%s/\n' "$installed" >"$work/install-config/quillory/settings.ini"
frame_pack() {  # frame_pack FOLDER FRAME...
  local folder=$1 art
  shift
  for art in 8X10 10X8 4X6 6X4; do
    mkdir -p "$folder/$art/Oak"
    "$pack_tool" create "$folder/$art/Oak/frame.pak" "$@" >/dev/null || fail "frame pack $folder"
  done
  "$driver" tag "$folder/6X4/Oak/tag.bmp" || fail "tag picture"
}
mkdir -p "$work/small-art" && "$driver" frames "$work/small-art" || fail "small frame art"
frame_pack "$work/old-pack" "$work/small-art/Frame1.png"
frame_pack "$work/new-pack" "$work/small-art"/Frame{1,2,3}.png
# env execs the tool, so that the kill reaches it.
install_pack=(env XDG_CONFIG_HOME="$work/install-config" HOME="$work/home" "$work/bin/quillory-pack" install --replace)
install_pack() { "${install_pack[@]}" "$@"; }
install_pack "$work/old-pack" >/dev/null 2>&1 || fail "first install"
cp -a "$installed" "$work/old-installed"
span_of install_pack "$work/new-pack"
install_span=$span
cp -a "$installed" "$work/new-installed"
arts="8X10 10X8 4X6 6X4"
for ((i = 0; i < moments; i++)); do
  rm -rf "$installed" && cp -a "$work/old-installed" "$installed"
  kill_at_random "${install_pack[@]}" "$work/new-pack"
  for art in $arts; do
    diff -r "$installed/$art/Oak" "$work/old-installed/$art/Oak" >/dev/null ||
      diff -r "$installed/$art/Oak" "$work/new-installed/$art/Oak" >/dev/null ||
      fail "install kill $i: $art/Oak is neither the old group nor the new one"
  done
  # An install that installs nothing finishes or removes what the killed one left.
  install_pack "$work/no-such-pack" >/dev/null 2>&1
  [ "$(ls -A "$installed" | tr '\n' ' ')" = "10X8 4X6 6X4 8X10 " ] ||
    fail "install kill $i: left in the install folder: $(ls -A "$installed" | tr '\n' ' ')"
  if ! diff -r "$installed" "$work/old-installed" >/dev/null && ! diff -r "$installed" "$work/new-installed" >/dev/null; then
    fail "install kill $i: the group is neither wholly the old one nor wholly the new one"
  fi
  install_pack "$work/new-pack" >/dev/null 2>&1 || fail "install kill $i: the next install failed"
  diff -r "$installed" "$work/new-installed" >/dev/null || fail "install kill $i: the next install did not install"
done

echo "killed at $moments moments each, within: project save ${save_span} ms, quillory-render ${render_span} ms," \
  "quillory-pack index ${index_span} ms, quillory-pack install ${install_span} ms; temporary files left by" \
  "killed writes (removed by the next): save $save_left, render $render_left"
[ "$failures" = 0 ] && echo "every project, picture and index was the old one or the new one" && exit 0
echo "$failures problems" >&2
exit 1
