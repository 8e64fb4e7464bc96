#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Stillframe developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# `stillframe --serve` with the window running, on a session bus of the test's own and a fake
# USB camera under the real v4l2src: the command asks the window, which shares the camera it
# shows (one capture for the window and the clients); curl gets its snapshot and state; a second
# request is refused naming where it is shared; `--serve off` ends it; `--serve off` with no
# window says there is none. (The window's title and label are checked in test_app's
# WindowSharing.)
#
# Usage: window.sh <stillframe>, with the fake camera's environment set. Exits 77 (skipped)
# when dbus-daemon, dbus-send, curl or ImageMagick is missing.
set -euo pipefail

app="$(realpath "$1")"
. "$(dirname "$0")/../lib.sh"
for tool in dbus-daemon dbus-send curl identify; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work="$(mktemp -d "${TMPDIR:-/tmp}/serve-window-XXXXXX")"
cleanup() {
    stop_started
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -f "$work/window.err" ] && tail -20 "$work/window.err" >&2
    exit 1
}

fake_camera_environment "$work"
app="$(program_with_fake_camera "$app" "$work/stillframe")"
export QT_QPA_PLATFORM=offscreen
mkdir "$work/here"
fake_camera desk 'card=Desk Camera' 'formats=MJPG:1280x720@30'
cd "$work/here"
printf '#FALSE#\r\n0\r\n"Desk Camera"\r\n' >Settings.txt

# No window yet: nothing to stop.
status=0
"$app" --serve off >"$work/off.out" 2>"$work/off.err" || status=$?
[ "$status" = 1 ] && grep -q "no Stillframe window is running" "$work/off.err" ||
    fail "--serve off with no window: status $status, $(cat "$work/off.err")"

# Started directly, not through a shell function: a function run in the background is a
# subshell of its own, and killing that would leave the daemon running.
dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/bus" \
    >"$work/bus.log" 2>&1 &
pids+=($!)
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
wait_until 10 "the session bus" test -S "$work/bus"
"$app" >"$work/window.out" 2>"$work/window.err" &
pids+=($!)
window_has_name() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.NameHasOwner string:io.github.stillframe.Stillframe 2>/dev/null |
        grep -q true
}
wait_until 30 "the window to hold its bus name" window_has_name
# The window's camera is running once it says so (the label's state is the window's own test).
timeout 20 "$app" --serve 127.0.0.1:0 >"$work/serve.out" 2>"$work/serve.err" ||
    fail "--serve to the window: $(cat "$work/serve.err")"
grep -q "The window shares its camera at" "$work/serve.out" || fail "$(cat "$work/serve.out")"
url="$(grep -o 'http://127\.0\.0\.1:[0-9]*/' "$work/serve.out")" || fail "$(cat "$work/serve.out")"

[ "$(curl -s -o "$work/snap.jpg" -w '%{http_code}' "${url}snapshot")" = 200 ] &&
    [ "$(identify -format '%wx%h' "$work/snap.jpg")" = 1280x720 ] ||
    fail "no snapshot of the window's camera"
curl -s "${url}state" | grep -q '"camera":"Desk Camera".*"running":true' ||
    fail "/state: $(curl -s "${url}state")"
echo "ok: the window shares the camera it shows at $url"

status=0
"$app" --serve 127.0.0.1:0 >/dev/null 2>"$work/again.err" || status=$?
[ "$status" = 1 ] && grep -q "already, at $url" "$work/again.err" ||
    fail "a second --serve: status $status, $(cat "$work/again.err")"
"$app" --serve off | grep -q "no longer shares" || fail "--serve off"
[ "$(curl -s -o /dev/null -w '%{http_code}' "${url}state")" = 000 ] ||
    fail "still served after --serve off"
echo "ok: a second request refused naming the address; --serve off ends it"
echo PASS
