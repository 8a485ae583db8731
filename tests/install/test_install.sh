#!/usr/bin/env bash
# Installs the build into a temporary prefix, as a user would with
# `cmake --install`, and checks what was installed: the batch command on a
# made-up race page, the window on its support page (offscreen), the menu entry
# and the project file type.
# Usage: test_install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)

tmp=$(mktemp -d)
window_pid=
cleanup() {
  if [ -n "$window_pid" ]; then kill "$window_pid" 2>/dev/null || true; wait "$window_pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

# ---- the files, where the desktop looks for them ------------------------------
share=$prefix/share
for f in bin/tessellan bin/tessellan-cli share/applications/tessellan.desktop share/mime/packages/tessellan.xml \
         share/tessellan/support/index.html; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
for size in 16 32 48 64 128 256; do
  icon=$share/icons/hicolor/${size}x${size}/apps/tessellan.png
  [ -f "$icon" ] || fail "no ${size}px icon"
  kind=$(file -b "$icon")
  [[ $kind == "PNG image data, $size x $size,"* ]] || fail "not a ${size}px PNG: $kind"
done
# Everything the build puts beside the support page comes along.
(cd "$build/support" && find . -type f) | while read -r f; do
  cmp -s "$build/support/$f" "$share/tessellan/support/$f" || fail "support file not installed: $f"
done

desktop-file-validate "$share/applications/tessellan.desktop"
xmllint --noout "$share/mime/packages/tessellan.xml"

# ---- the batch command ---------------------------------------------------------
cli=$prefix/bin/tessellan-cli
page=$src/tests/fixtures/multi_race.html
"$cli" extract "$page" >"$tmp/installed.csv"
"$build/tessellan-cli" extract "$page" >"$tmp/built.csv"
cmp "$tmp/installed.csv" "$tmp/built.csv" || fail "installed extract differs from the build's"

# Addresses go through the HTTP module in lib/tessellan: nothing listens on
# port 1, so a found module reports a network error (status 1), a missing one
# status 2.
set +e
"$cli" extract http://127.0.0.1:1/race.html >/dev/null 2>"$tmp/fetch.err"
status=$?
set -e
[ "$status" -eq 1 ] && grep -q '^http://127.0.0.1:1/race.html: network error: ' "$tmp/fetch.err" ||
  fail "installed extract of an address: status $status, $(cat "$tmp/fetch.err")"

project=$tmp/site.tsp
"$cli" project new "$project"
"$cli" designate "$project" "$page" --races multi --courses multi --kai-nichi on --date 3,0 --course 4,0 \
  --kai 4,0 --nichi 4,0 --race 6,0 --horse 7,1:15,1 --index 2=7,4:15,4 --single 2=all.csv --format 2=4
mkdir "$tmp/out"
"$cli" run "$project" "$page" --out-dir "$tmp/out"
cmp "$tmp/out/all.csv" "$src/tests/fixtures/run/multi_race_all.csv" || fail "installed run wrote other lines"

# A desktop that reads the shared MIME database (the install refreshed its
# caches) types the project file made above as a project and opens it, and HTML
# files, with the program.
grep -qx '50:application/x-tessellan-project:\*.tsp' "$share/mime/globs2" || fail "*.tsp is not typed"
desktop() { PATH=$prefix/bin:$PATH XDG_DATA_HOME=$share XDG_DATA_DIRS=/usr/share "$@"; }
type=$(desktop gio info -a standard::content-type "$project" | sed -n 's/^ *standard::content-type: //p')
[ "$type" = application/x-tessellan-project ] || fail "site.tsp is typed $type"
apps=$(desktop gio mime application/x-tessellan-project)
grep -q '^Default application.*tessellan\.desktop' <<<"$apps" || fail "a project does not open with tessellan"
apps=$(desktop gio mime text/html)
grep -q '^	tessellan\.desktop' <<<"$apps" || fail "tessellan is not offered for HTML files"

# ---- the window, offscreen, on its support page ----------------------------------
# No support/ beside the installed program: it must find the page in the data
# folder. The page it shows is read from the web engine's debugging endpoint.
mkdir -m 700 "$tmp/xdg"
port=$((20000 + RANDOM % 20000))
want_url="file://$share/tessellan/support/index.html"
want_title=$(sed -n 's:.*<title>\(.*\)</title>.*:\1:p' "$share/tessellan/support/index.html" | head -n 1)
XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/xdg QT_QPA_PLATFORM=offscreen \
  QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --no-sandbox" QTWEBENGINE_REMOTE_DEBUGGING=127.0.0.1:$port \
  "$prefix/bin/tessellan" >"$tmp/window.log" 2>&1 &
window_pid=$!

pages() { curl -s --max-time 5 "http://127.0.0.1:$port/json/list"; }
shown=
for _ in $(seq 60); do
  kill -0 "$window_pid" 2>/dev/null || { cat "$tmp/window.log" >&2; fail "the window ended"; }
  list=$(pages 2>/dev/null || true)
  if grep -qF "\"url\": \"$want_url\"" <<<"$list" && grep -qF "\"title\": \"$want_title\"" <<<"$list"; then
    shown=yes
    break
  fi
  sleep 1
done
[ -n "$shown" ] || { echo "$list" >&2; cat "$tmp/window.log" >&2; fail "the window did not show $want_url"; }
echo "installed program and support page OK"
