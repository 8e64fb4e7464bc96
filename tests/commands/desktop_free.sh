#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Stillframe developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The commands run without the desktop: `--snap`, `--every`, `--film`, `--list`, `--help` and
# `--version` load no Qt GUI, Qt Widgets, fontconfig, EGL or GLX at any moment of their run (the
# dynamic loader's own record of every library it initialised, dlopen'd plugins included), and in
# a bare environment, as cron or a system service gives one (no XDG_RUNTIME_DIR, no session bus,
# no display), they print nothing but their own lines. Only `--stamp` loads Qt GUI's text stack,
# and it works in the bare environment too.
#
# Usage: desktop_free.sh <stillframe>
set -euo pipefail

app="$(realpath "$1")"
work="$(mktemp -d "${TMPDIR:-/tmp}/desktop-free-XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

printf '#FALSE#\r\n0\r\n"Test Pattern Camera"\r\n' >"$work/Settings.txt"

# Runs the program in $work in a bare environment with the loader's record on; its stdout in
# $out, stderr in $err, status in $status, the libraries it initialised in $work/loaded.
bare_run() {
    rm -f "$work"/ld.*
    status=0
    (cd "$work" && exec env -i PATH=/usr/bin:/bin HOME="$work" LD_DEBUG=libs \
        LD_DEBUG_OUTPUT="$work/ld" ${STILLFRAME_TEST_RUN:+STILLFRAME_TEST_RUN="$STILLFRAME_TEST_RUN"} \
        "$app" "$@") >"$work/out" 2>"$work/err" &
    # The subshell becomes the program: its process id names the loader's record of the
    # program itself, not of GStreamer's plugin scanner, a process of its own.
    local pid=$!
    wait "$pid" || status=$?
    out="$(cat "$work/out")" err="$(cat "$work/err")"
    [ -f "$work/ld.$pid" ] || fail "no loader record of process $pid"
    sed -n 's/.*calling init: //p' "$work/ld.$pid" | xargs -r -n1 basename | sort -u \
        >"$work/loaded"
}

# Fails when the run initialised a library of the desktop.
loaded_nothing_of_the_desktop() {
    [ -s "$work/loaded" ] || fail "$1: the loader recorded no library (is LD_DEBUG honoured?)"
    grep -q '^libQt6Core' "$work/loaded" || fail "$1: QtCore not in the loader's record"
    if grep -E '^(libQt6(Gui|Widgets|OpenGL|XcbQpa|WaylandClient)|libfontconfig|libfreetype|libEGL|libGLX|libGL\.|libxcb|libX11)' \
        "$work/loaded"; then
        fail "$1 loaded the libraries above"
    fi
    echo "$1: $(wc -l <"$work/loaded") libraries, none of the desktop"
}

bare_run --snap one.jpg
[ "$status" -eq 0 ] || fail "--snap one.jpg ended with $status: $err"
[ "$out" = "$work/one.jpg" ] || fail "--snap printed '$out'"
[ -z "$err" ] || fail "--snap printed on stderr: $err"
[ "$(/usr/bin/identify -format '%m %w %h' "$work/one.jpg")" = "JPEG 640 480" ] ||
    fail "one.jpg is no 640 x 480 JPEG"
loaded_nothing_of_the_desktop "--snap"

bare_run --every 0.2 --count 2
[ "$status" -eq 0 ] || fail "--every ended with $status: $err"
[ "$(wc -l <<<"$out")" -eq 2 ] || fail "--every --count 2 printed '$out'"
[ -z "$err" ] || fail "--every printed on stderr: $err"
loaded_nothing_of_the_desktop "--every"

# A stamp loads Qt GUI's text stack, and only then: the bare environment has no display, and
# the picture is still written with nothing else said.
bare_run --snap --stamp stamped.jpg
[ "$status" -eq 0 ] || fail "--snap --stamp ended with $status: $err"
[ "$out" = "$work/stamped.jpg" ] || fail "--snap --stamp printed '$out'"
[ -z "$err" ] || fail "--snap --stamp printed on stderr: $err"
[ "$(/usr/bin/identify -format '%m %w %h' "$work/stamped.jpg")" = "JPEG 640 480" ] ||
    fail "stamped.jpg is no 640 x 480 JPEG"
grep -q '^libQt6Gui' "$work/loaded" || fail "--snap --stamp drew with no Qt GUI"
[ "$(/usr/bin/convert "$work/stamped.jpg" -crop 4x4+636+476 -colorspace gray -format '%[fx:mean<0.1]' info:)" = 1 ] ||
    fail "stamped.jpg has no stamp in its corner"
echo "--snap --stamp: $(wc -l <"$work/loaded") libraries, Qt GUI among them, the stamp drawn"

# A film of two of those pictures, on GStreamer alone.
mkdir "$work/pictures"
cp "$work/one.jpg" "$work/stamped.jpg" "$work/pictures/"
bare_run --film pictures film.webm --fps 2
[ "$status" -eq 0 ] || fail "--film ended with $status: $err"
[ "$out" = "$work/film.webm" ] || fail "--film printed '$out'"
[ -z "$err" ] || fail "--film printed on stderr: $err"
[ -s "$work/film.webm" ] || fail "--film wrote no film"
loaded_nothing_of_the_desktop "--film"

bare_run --list
[ "$status" -eq 0 ] || fail "--list ended with $status: $err"
grep -qx "Test Pattern Camera" <<<"$out" || fail "--list printed '$out'"
[ -z "$err" ] || fail "--list printed on stderr: $err"
loaded_nothing_of_the_desktop "--list"

for option in --help --version; do
    bare_run "$option"
    [ "$status" -eq 0 ] || fail "$option ended with $status: $err"
    [ -n "$out" ] && [ -z "$err" ] || fail "$option printed '$out' and on stderr '$err'"
    loaded_nothing_of_the_desktop "$option"
done

# A mistake is its two lines on stderr and nothing else.
bare_run --frobnicate
[ "$status" -eq 2 ] || fail "--frobnicate ended with $status"
[ "$(wc -l <<<"$err")" -eq 2 ] || fail "--frobnicate printed '$err'"
echo "PASS"
