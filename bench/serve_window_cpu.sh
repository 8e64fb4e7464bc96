#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Stillframe developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The window previewing a fake USB camera (MJPEG 1920x1080 at 30 fps, under the real V4L2 calls)
# and serving it to one stream client, against the same window previewing alone: the window
# process's CPU time over SECONDS (default 15), alone and serving in turns, ROUNDS times (default
# 3), on an Xvfb display and a session bus of the script's own. `stillframe --serve` asks the
# running window to share its camera, `--serve off` ends it, so both halves of each pair run in
# the same window with the same capture.
# Prints each pair and the median ratio (serving / alone; the aim is at most 1.15).
# Usage: bench/serve_window_cpu.sh [SECONDS] [ROUNDS] [BUILD_DIR]
set -euo pipefail
seconds="${1:-15}" rounds="${2:-3}"
build="$(realpath "${3:-build}")"
app="$build/app/stillframe"
for tool in Xvfb dbus-daemon dbus-send curl; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done

. "$(dirname "$0")/../tests/lib.sh"
work="$(mktemp -d)"
cleanup() {
    stop_started
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; tail -5 "$work/window.err" >&2 || true; exit 1; }

fake_camera_environment "$work" "$build"
unset QT_QPA_PLATFORM
fake_camera mjpeg 'card=Big MJPEG' 'formats=MJPG:1920x1080@30'
mkdir "$work/here" && cd "$work/here"
printf '#FALSE#\r\n0\r\n"Big MJPEG"\r\n' >Settings.txt

display=":$((200 + RANDOM % 500))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
pids+=($!)
export DISPLAY="$display"
wait_until 10 "the X display" test -S "/tmp/.X11-unix/X${display#:}"
dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/bus" >/dev/null 2>&1 &
pids+=($!)
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
wait_until 10 "the session bus" test -S "$work/bus"

LD_PRELOAD="$build/tests/fakecam/libfakecam.so" "$app" >"$work/window.out" 2>"$work/window.err" &
window=$!
pids+=("$window")
window_has_name() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.NameHasOwner string:io.github.stillframe.Stillframe 2>/dev/null |
        grep -q true
}
wait_until 30 "the window to hold its bus name" window_has_name

# CPU seconds (user + system) the window has used.
cpu_of() { awk -v hz="$(getconf CLK_TCK)" '{ print ($14 + $15) / hz }' "/proc/$window/stat"; }
# The window's CPU share (1.0: one core) over $seconds, after a few seconds to settle.
measure() {
    sleep 3
    local before after
    before="$(cpu_of)"
    sleep "$seconds"
    after="$(cpu_of)"
    awk -v a="$after" -v b="$before" -v s="$seconds" 'BEGIN { printf "%.3f", (a - b) / s }'
}

ratios=()
for ((round = 1; round <= rounds; round++)); do
    alone="$(measure)"
    "$app" --serve 127.0.0.1:0 >"$work/serve.out" 2>&1 || fail "--serve: $(cat "$work/serve.out")"
    url="$(grep -o 'http://127\.0\.0\.1:[0-9]*/' "$work/serve.out")" || fail "$(cat "$work/serve.out")"
    curl -s -N -o /dev/null "${url}stream" &
    client=$!
    serving="$(measure)"
    kill "$client"
    wait "$client" 2>/dev/null || true
    "$app" --serve off >/dev/null || fail "--serve off"
    ratio="$(awk -v a="$serving" -v b="$alone" 'BEGIN { printf "%.2f", a / b }')"
    ratios+=("$ratio")
    echo "round $round: window alone $alone CPU, previewing and serving one client $serving CPU; ratio $ratio"
done
median="$(printf '%s\n' "${ratios[@]}" | sort -n | sed -n "$(((rounds + 1) / 2))p")"
echo "window previewing and serving one MJPEG 1920x1080 client against previewing alone:" \
    "median ratio $median of $rounds rounds (at most 1.15)"
