#!/usr/bin/env bash
# Builds the Debian package from the programs already built, unpacks it and checks what a
# typist gets: the dependencies, the layout, the menu entry, the metainfo, the manual page,
# and one start of the unpacked launcher in a fresh home folder that closes cleanly.
# Usage: package_test.sh BUILD_DIR DEB_VERSION APP_ID ASSETS_DIR
set -euo pipefail

build="$1"
version="$2"
app_id="$3"
assets="$4"
work="$(mktemp -d)"
app_pid=""
cleanup() {
  if [ -n "$app_pid" ]; then kill -KILL "$app_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

echo "== package"
if ! (cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1); then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack could not build the package" >&2
  exit 1
fi
deb="$work/out/keystave_${version}_$(dpkg --print-architecture).deb"
if [ ! -f "$deb" ]; then
  ls "$work/out" >&2
  echo "FAIL: no $(basename "$deb")" >&2
  exit 1
fi

echo "== control fields"
[ "$(dpkg-deb -f "$deb" Package)" = keystave ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version)"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for lib in libqt6widgets6 libcurl4 libutf8proc2 libasound2; do
  grep -Eq "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib"
done

echo "== layout"
root="$work/root"
dpkg-deb -x "$deb" "$root"
expected="$work/expected.txt"
{
  printf '%s\n' ./opt/keystave/KeyStaveIcon.ico ./opt/keystave/keystave \
    ./opt/keystave/keystave-data ./opt/keystave/wizard_background.png \
    ./usr/bin/keystave ./usr/bin/keystave-data \
    ./usr/share/applications/keystave.desktop \
    "./usr/share/metainfo/$app_id.metainfo.xml" \
    ./usr/share/man/man1/keystave-data.1.gz
  for size in 16 22 24 32 48 64 128 256; do
    echo "./usr/share/icons/hicolor/${size}x${size}/apps/keystave.png"
  done
} | LC_ALL=C sort >"$expected"
(cd "$root" && find . \( -type f -o -type l \) | LC_ALL=C sort) >"$work/found.txt"
diff -u "$expected" "$work/found.txt" || fail "the package's files differ from the layout (- expected, + found)"

for program in keystave keystave-data; do
  file -b "$root/opt/keystave/$program" | grep -q '^ELF.*, stripped' ||
    fail "$program is not a stripped program: $(file -b "$root/opt/keystave/$program")"
done
for asset in KeyStaveIcon.ico wizard_background.png; do
  cmp -s "$assets/$asset" "$root/opt/keystave/$asset" || fail "$asset differs from the source"
done
[ "$(readlink "$root/usr/bin/keystave-data")" = /opt/keystave/keystave-data ] ||
  fail "keystave-data links to $(readlink "$root/usr/bin/keystave-data")"
[ -x "$root/usr/bin/keystave" ] && head -n 1 "$root/usr/bin/keystave" | grep -q '^#!/bin/sh' ||
  fail "the launcher is not an executable shell script"
for size in 16 22 24 32 48 64 128 256; do
  icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/keystave.png"
  file -b "$icon" | grep -q "^PNG image data, $size x $size," || fail "icon $size: $(file -b "$icon")"
done
"$root/opt/keystave/keystave-data" --help | grep -q '^usage: keystave-data' ||
  fail "the packaged keystave-data does not run"
man_page="$(gzip -dc "$root/usr/share/man/man1/keystave-data.1.gz")"
grep -q '^\.TH KEYSTAVE-DATA "1"' <<<"$man_page" || fail "manual page header"
grep -q '^\.SH FILES' <<<"$man_page" || fail "manual page lacks FILES"
# Every command that --help lists is in the page.
for command in $("$root/opt/keystave/keystave-data" --help | awk '/^  [a-z]/ { print $1 }'); do
  grep -q "$command" <<<"$man_page" || fail "manual page lacks the $command command"
done

echo "== menu entry and metainfo"
desktop="$root/usr/share/applications/keystave.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx 'Exec=keystave' "$desktop" && grep -qx 'Icon=keystave' "$desktop" &&
  grep -qx 'Categories=Education;' "$desktop" || fail "menu entry's Exec, Icon or Categories"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "appstreamcli validate"

echo "== start the unpacked launcher"
home="$work/home"
mkdir "$home"
data="$home/.local/share/keystave"
# An ended child stays a zombie until waited for, and kill -0 still finds it.
running() {
  local state
  state="$(ps -o stat= -p "$1")" || return 1
  [[ "$state" != Z* ]]
}
# Started from the work folder, so a launcher that forgot its data folder writes nowhere else.
(cd "$work" && exec env -u XDG_DATA_HOME HOME="$home" QT_QPA_PLATFORM=offscreen \
  "$root/usr/bin/keystave" >"$work/app.log" 2>&1) &
app_pid=$!
started=0
for _ in $(seq 300); do
  if grep -qs '"event_type": "app_started"' "$data/keystave_debug_log.jsonl"; then
    started=1
    break
  fi
  running "$app_pid" || break
  sleep 0.1
done
if [ "$started" = 1 ]; then
  [ "$(stat -c %a "$data")" = 700 ] || fail "data folder mode $(stat -c %a "$data")"
  [ -s "$data/settings.json" ] || fail "no settings.json in the data folder"
  kill -TERM "$app_pid"
  for _ in $(seq 300); do
    running "$app_pid" || break
    sleep 0.1
  done
fi
# Still running: it did not start or would not close; either way the checks below fail.
kill -KILL "$app_pid" 2>/dev/null || true
status=0
wait "$app_pid" || status=$?
app_pid=""
if [ "$started" != 1 ]; then
  fail "the program did not start in $data (exit $status)"
elif [ "$status" != 0 ]; then
  fail "the program exited with $status after SIGTERM"
else
  grep -q '"event_type": "app_closed_normally"' "$data/keystave_debug_log.jsonl" ||
    fail "no app_closed_normally event"
fi
if [ "$failures" != 0 ]; then
  echo "== program output" >&2
  cat "$work/app.log" >&2
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package checks passed"
