#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Stillframe developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# `stillframe --snap` from a terminal, on a fake USB camera (YUYV 640x480, 30 fps) under the real
# v4l2src:
#  1. with no window, from process start to the file written and the process ended, against
#     Debian's fswebcam on the same kind of fake camera: `fswebcam -S 3 -r 640x480 --no-banner`,
#     which skips three frames and takes the fourth (a snapshot of a settled picture also waits
#     for four frames that agree; fswebcam cannot know when the picture has settled), and plain
#     `fswebcam -r 640x480 --no-banner`, which takes the first frame as it comes; taking turns
#     ROUNDS times (default 10); prints the medians and the ratios;
#  2. `stillframe --help` against `gst-inspect-1.0 --version`, ROUNDS times in turn;
#  3. with the window running, the command from start to end against the same call made with
#     GLib's own D-Bus client (`gdbus call ... Snap FILE`), both end to end, in turn, and against
#     the window's own Snap+Save work for it (from the window's debug log); prints the medians
#     and the ratios.
# Usage: bench/snap_command.sh [ROUNDS] [BUILD_DIR]
set -euo pipefail
. "$(dirname "$0")/../tests/lib.sh"
rounds="${1:-10}"
build="$(realpath "${2:-build}")"
cd "$(dirname "$0")/.."
app="$build/app/stillframe"
fake="$build/tests/fakecam/libfakecam.so"
for tool in Xvfb fswebcam dbus-daemon dbus-send gdbus gst-inspect-1.0; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done

work="$(mktemp -d)"
cleanup() {
  stop_started
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ ! -f "$work/window.log" ] || tail -20 "$work/window.log" >&2
  exit 1
}

fake_camera_environment "$work" "$build"
fake_camera cam 'card=USB Camera' 'formats=YUYV:640x480@30'
printf '#FALSE#\r\n0\r\n"USB Camera"\r\n' >"$work/Settings.txt"
cd "$work"

# Milliseconds a command takes, start to end; fails when it fails.
elapsed_ms() {
  local start end
  start="$(date +%s%N)"
  LD_PRELOAD="$fake" "$@" >/dev/null 2>"$work/last.err" || { cat "$work/last.err" >&2; return 1; }
  end="$(date +%s%N)"
  echo $(((end - start) / 1000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print int((NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# 1. No window.
: >"$work/ours" && : >"$work/fswebcam" && : >"$work/fswebcam-S3"
elapsed_ms "$app" --snap warm.jpg >/dev/null
for ((i = 0; i < rounds; i++)); do
  elapsed_ms "$app" --snap "ours$i.jpg" >>"$work/ours"
  elapsed_ms fswebcam -q -d "$FAKECAM_DIR/cam" -S 3 -r 640x480 --no-banner "fswebcamS$i.jpg" \
    >>"$work/fswebcam-S3"
  elapsed_ms fswebcam -q -d "$FAKECAM_DIR/cam" -r 640x480 --no-banner "fswebcam$i.jpg" >>"$work/fswebcam"
done
ours="$(median <"$work/ours")" skip3="$(median <"$work/fswebcam-S3")"
theirs="$(median <"$work/fswebcam")"
echo "--snap without a window: median $((ours / 1000)) ms; fswebcam -S 3: $((skip3 / 1000)) ms," \
  "ratio $(ratio "$ours" "$skip3"); plain fswebcam: $((theirs / 1000)) ms, ratio" \
  "$(ratio "$ours" "$theirs")"

# 2. Help.
: >"$work/help" && : >"$work/inspect"
for ((i = 0; i < rounds; i++)); do
  elapsed_ms "$app" --help >>"$work/help"
  elapsed_ms gst-inspect-1.0 --version >>"$work/inspect"
done
help="$(median <"$work/help")" inspect="$(median <"$work/inspect")"
echo "--help: median $help us; gst-inspect-1.0 --version: $inspect us; ratio $(ratio "$help" "$inspect")"

# 2. With the window running, on a virtual X server and a session bus of this script's own.
display=":$((200 + RANDOM % 300))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
pids+=($!)
dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/bus" >/dev/null 2>&1 &
pids+=($!)
export DISPLAY="$display" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
window_up() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:io.github.stillframe.Stillframe 2>/dev/null |
    grep -q 'boolean true'
}
wait_until 5 "the session bus" test -S "$work/bus"
QT_LOGGING_RULES="stillframe.ui.debug=true" LD_PRELOAD="$fake" "$app" >"$work/window.log" 2>&1 &
pids+=($!)
wait_until 10 "the window to start" window_up
# The camera runs once a command's snapshot succeeds.
warm_snap() { "$app" --snap warm2.jpg >/dev/null 2>&1; }
wait_until 10 "a snapshot through the window" warm_snap
: >"$work/command" && : >"$work/gdbus"
for ((i = 0; i < rounds; i++)); do
  elapsed_ms "$app" --snap "window$i.jpg" >>"$work/command"
  elapsed_ms gdbus call --session --dest io.github.stillframe.Stillframe \
    --object-path /io/github/stillframe/Stillframe --method io.github.stillframe.Stillframe.Snap \
    "$work/gdbus$i.jpg" >>"$work/gdbus"
done
grep -oE 'written to .*(window|gdbus)[0-9]*\.jpg in [0-9.]* ms' "$work/window.log" |
  awk '{ print int($(NF - 1) * 1000) }' >"$work/window"
[ "$(wc -l <"$work/window")" -eq "$((2 * rounds))" ] ||
  { echo "the window logged no timings" >&2; exit 1; }
command="$(median <"$work/command")" window="$(median <"$work/window")"
gdbus="$(median <"$work/gdbus")"
echo "--snap with the window: median $((command / 1000)) ms; gdbus call: $((gdbus / 1000)) ms," \
  "ratio $(ratio "$command" "$gdbus"); the window's own Snap+Save: $((window / 1000)) ms," \
  "ratio $(ratio "$command" "$window")"
