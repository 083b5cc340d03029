#!/usr/bin/env bash
# Installs what Quillory needs, builds it, and runs every test: the unit and screen tests and
# the end-to-end tests (under a virtual X server), the Debian package and its checks, the unit
# tests again in a build with the address and undefined-behaviour sanitizers (leaks included),
# the sanitizer build of the program driven by random input, then a short fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLORY_TESTS=ON -DQUILLORY_BENCH=ON
cmake --build build -j"$jobs"
# -noreset: otherwise the server starts over whenever its last client leaves, and a program
# connecting in that moment, between two tests, is refused.
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" env GSETTINGS_BACKEND=memory \
  ctest --test-dir build --output-on-failure -j"$jobs"

# The package of that build, with the desktop's own checks of what it installs.
deb=$(scripts/package.sh build | tail -n 1)
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked/usr/share/applications/com.morvanta.Quillory.desktop"
appstreamcli validate --no-net "$unpacked/usr/share/metainfo/com.morvanta.Quillory.metainfo.xml"
lintian_report=$(lintian "$deb" 2>&1 || true)
if grep '^E:' <<<"$lintian_report"; then
  echo "lintian found errors in $deb" >&2
  exit 1
fi
echo "Package $deb: desktop entry, metadata and lintian checks passed."

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQUILLORY_SANITIZE=ON -DQUILLORY_ART=OFF -DQUILLORY_BENCH=OFF
cmake --build build-sanitize -j"$jobs" --target unit_tests quillory
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build-sanitize --output-on-failure -j"$jobs" -L unit

# The sanitizer build of the program under random input for two minutes (longer by hand:
# tests/monkey/run --minutes 30).
tests/monkey/run --minutes "${MONKEY_MINUTES:-2}"

if [ -x tests/fuzz/run-short ]; then
  tests/fuzz/run-short
fi
echo "All tests passed."
