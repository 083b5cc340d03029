# Quillory as a package installs it: `cmake --install` into a temporary DESTDIR puts the programs,
# the art and the desktop files in place; the installed quillory-pack passes the installed art;
# the installed program starts under X with fresh user folders, makes its per-user folder,
# opens its window and ends with code 0 when it is closed; the installed quillory-render
# renders a project with an installed frame; quillory-pack installs a frame pack into the
# user's folder; and nothing at all is written under the installed tree.
source "$(dirname "$0")/lib.sh"

build_dir=$(dirname "$output_dir")
[ -d "$output_dir/GameArt" ] || fail "no default art in $output_dir (build without -DQUILLORY_ART=OFF)"
destdir=$scratch/dest
prefix=$destdir/usr
DESTDIR=$destdir cmake --install "$build_dir" --prefix /usr >"$scratch/install.log" 2>&1 ||
  fail "cmake --install failed: $(tail -n 5 "$scratch/install.log")"
id=com.morvanta.Quillory
for file in bin/quillory bin/quillory-pack bin/quillory-render share/quillory/GameArt/qy_00.qy8 \
  share/quillory/Web/qlp_frame_packs.html share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
  share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/48x48/apps/$id.png \
  share/man/man1/quillory.1.gz share/man/man1/quillory-pack.1.gz share/man/man1/quillory-render.1.gz; do
  [ -s "$prefix/$file" ] || fail "not installed: $file"
done
for art in 8X10 10X8 4X6 6X4; do [ -d "$prefix/share/quillory/$art" ] || fail "no art folder $art installed"; done

# Every path with its kind, size and time of change: the installed tree must not change at all.
snapshot() { (cd "$prefix" && find . -printf '%p %y %s %T@\n' | LC_ALL=C sort); }
snapshot >"$scratch/installed.before"
chmod -R a-w "$prefix"

"$prefix/bin/quillory-pack" check "$prefix/share/quillory" >"$scratch/check.out" ||
  fail "the installed art fails the check: $(cat "$scratch/check.out")"

# Started as the desktop starts it, with no settings and no user folder yet.
[ ! -e "$XDG_DATA_HOME/quillory" ] || fail "the scratch data folder is not fresh"
"$prefix/bin/quillory" >"$scratch/stdout" 2>"$scratch/stderr" &
program_pid=$!
window=$(wait_for_window "The Quillory 6.24")
user=$XDG_DATA_HOME/quillory
[ -d "$user/GameArt" ] && [ -L "$user/GameArt/qy_00.qy8" ] || fail "no per-user mirror of the installed art in $user"
[ "$(readlink "$user/GameArt/qy_00.qy8")" = "$prefix/share/quillory/GameArt/qy_00.qy8" ] ||
  fail "the mirror's skin links to $(readlink "$user/GameArt/qy_00.qy8")"
screenshot "$scratch/started.png"
"$e2e_tools/x-close-window" "$window"
wait_for_exit
[ "$exit_code" = 0 ] || fail "exit code $exit_code: $(tail -n 5 "$scratch/stderr")"

# A project with a photo and an installed frame, rendered by the installed tool, which finds
# the frame through the user's folder as the program does.
group="Natural Wood"
frame=$("$prefix/bin/quillory-pack" list "$prefix/share/quillory/6X4/$group/frame.pak" | head -n 1)
[ -n "$frame" ] || fail "no frame in the installed group $group"
photo=$scratch/meadow.jpg
/usr/bin/convert -size 900x600 gradient:'#3a8a3a-#d8c060' -quality 90 "$photo"
"$e2e_tools/make-project" "$scratch/meadow.qlp" "$photo" "$group" "$frame" || fail "no project made"
"$prefix/bin/quillory-render" "$scratch/meadow.qlp" "$scratch/render.jpg" 2>"$scratch/render.err" ||
  fail "the installed quillory-render failed: $(cat "$scratch/render.err")"
[ "$(/usr/bin/identify -format '%m %wx%h' "$scratch/render.jpg")" = "JPEG 600x400" ] ||
  fail "the render is $(/usr/bin/identify -format '%m %wx%h' "$scratch/render.jpg"), not a 600 x 400 JPEG"
# The frame's border, not the photo's green, at the picture's edge.
edge=$(pixel "$scratch/render.jpg" 3 200)
close_to "$edge" "$(pixel "$scratch/render.jpg" 300 200)" 40 && fail "no frame drawn around the photo ($edge)"

# A frame pack the user adds lands in the user's art folders, with its index.
pack=$scratch/seaside-pack
for art in 8X10 10X8 4X6 6X4; do
  mkdir -p "$pack/$art" && cp -r "$prefix/share/quillory/$art/$group" "$pack/$art/Seaside"
done
"$prefix/bin/quillory-pack" install "$pack" >"$scratch/pack.out" 2>&1 || fail "quillory-pack install failed: $(cat "$scratch/pack.out")"
[ -f "$user/6X4/Seaside/frame.pak" ] && [ ! -L "$user/6X4/Seaside/frame.pak" ] && [ -d "$user/6X4/Seaside/TAGS" ] ||
  fail "the pack did not land in $user: $(cat "$scratch/pack.out")"

chmod -R u+w "$prefix"
snapshot >"$scratch/installed.after"
diff "$scratch/installed.before" "$scratch/installed.after" >"$scratch/installed.diff" ||
  fail "the installed tree changed: $(head -n 5 "$scratch/installed.diff")"
echo "PASS"
