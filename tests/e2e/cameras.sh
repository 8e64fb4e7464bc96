#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Stillframe developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# End to end with USB cameras: the program under Xvfb with two fake USB cameras of one model
# ("USB Camera": a YUYV camera in port 2, an MJPEG camera in port 3) served to GStreamer's real
# v4l2src by tests/fakecam. Driven through the program's accessibility tree, checked through the
# tree, screenshots, files and the messages the program writes to its terminal:
#   the add dialog lists "Test Pattern Camera", "USB Camera" and "USB Camera #2" in this order;
#   the first one shows its moving picture; Snap+Save writes a JPEG of it; the camera in use by
#   another program fails to start with a message saying so; unplugged while it runs, it is
#   reported as not connected; plugged back in, it runs again by itself.
#
# Usage: cameras.sh <stillframe>, with the fake camera's environment (LD_PRELOAD, its provider
# plugin, real cameras hidden: FAKECAM_TEST_ENVIRONMENT of tests/fakecam/CMakeLists.txt) set.
# Exits 77 (skipped) when Xvfb, xdotool, ImageMagick, D-Bus, at-spi2-core, Python's AT-SPI
# bindings or gst-launch-1.0 is missing.
set -euo pipefail

app="$(realpath "$1")"
[ -n "${LD_PRELOAD:-}" ] || { echo "FAIL: run with the fake camera's environment"; exit 1; }

source "$(dirname "$0")/lib.sh"
e2e_require_tools
command -v gst-launch-1.0 >/dev/null || skip "gst-launch-1.0 is not installed"
e2e_start
echo "working in $work"

cameras="$work/cameras"
mkdir "$cameras"
plug() { ln -s /dev/null "$cameras/$1"; }
unplug() { rm "$cameras/$1"; }
printf 'card=USB Camera\nbus=usb-0000:00:14.0-2\nformats=YUYV:640x480@30\n' >"$cameras/yuyv.conf"
printf 'card=USB Camera\nbus=usb-0000:00:14.0-3\nformats=MJPG:1280x720@30\n' >"$cameras/mjpeg.conf"
plug yuyv
plug mjpeg

# The fake is preloaded into every process this script starts (the environment says so); this
# folder is its cameras.
export FAKECAM_DIR="$cameras"

# A runtime folder of its own keeps the desktop's PipeWire cameras out of the program's list.
mkdir -m 700 "$work/runtime"

# Whether the preview shows the four quadrants of the fake cameras' picture, 320 pixels wide and
# `height` high: screenshots named `name`-N.
quadrants_show() {
    local name="$1" height="$2" image format="" i x y
    local -a seen expected=("200 40 40" "40 170 60" "40 60 200" "220 200 40")
    tries=$((tries + 1))
    image="$(shot "$name-$tries")"
    for i in 0 1 2 3; do
        x=$((preview_x + (i % 2 == 0 ? 80 : 240)))
        y=$((preview_y + (i < 2 ? height / 4 : 3 * height / 4)))
        format+="%[fx:int(255*p{$x,$y}.r)] %[fx:int(255*p{$x,$y}.g)] %[fx:int(255*p{$x,$y}.b)] "
    done
    read -r -a seen <<<"$(/usr/bin/convert "$image" -format "$format" info:)"
    for i in 0 1 2 3; do
        local -a want
        local c
        read -r -a want <<<"${expected[$i]}"
        for c in 0 1 2; do
            local got="${seen[$((3 * i + c))]}"
            if [ $((got - want[c])) -gt 40 ] || [ $((want[c] - got)) -gt 40 ]; then
                problem="quadrant $i is ${seen[*]:$((3 * i)):3}, not ${expected[$i]} ($image)"
                return 1
            fi
        done
    done
}

wait_for_quadrants() {
    tries=0
    wait_until 10 "the preview to show the camera's picture ($1)" quadrants_show "$1" "$2"
    echo "the preview shows the camera's picture ($1)"
}

log_says() {
    problem="app.log holds no such line"
    grep -qF "$1" "$work/app.log"
}

# The program's terminal output gets a line that holds `text`.
wait_for_log() {
    wait_until 10 "the program to say \"$1\"" log_says "$1"
    echo "the program said: $(grep -F "$1" "$work/app.log" | tail -n 1)"
}

# "Cameras" > "Add new camera...", which lists the three cameras in order, > the entry `name`.
add_camera() {
    ui menu Cameras "Add new camera..."
    ui expect-front "dialog:Add new camera"
    ui entries
    [ "$said" = "'Test Pattern Camera' 'USB Camera' 'USB Camera #2'" ] ||
        fail "the add dialog lists $said"
    ui choose "$1"
    ui press Ok
    ui expect-front frame:Stillframe
}

start_program XDG_RUNTIME_DIR="$work/runtime"

# 1. The sorted list: "USB Camera" is the YUYV camera in port 2 (4:3).
add_camera "USB Camera"
settings_become '#FALSE#\r\n0\r\n"USB Camera"\r\n' "USB Camera added"
wait_for_quadrants added-yuyv 240

# 2. The picture moves: the marker crosses the middle row.
wait_for_change live "320x8+$preview_x+$((preview_y + 116))" 5 "the marker moves"

# 3. Snap+Save: a JPEG of the camera's picture at its full size.
snap_save "$work/shot.jpg" "$work/shot"
pixel="$(/usr/bin/convert "$work/shot.jpg" -format '%[fx:int(255*p{160,100}.r)]' info:)"
[ "$pixel" -ge 160 ] || fail "the saved picture's top left quadrant is not red: $pixel"
echo "shot.jpg shows the camera's picture"

# 4. "USB Camera #2" is the MJPEG camera in port 3 (16:9).
add_camera "USB Camera #2"
settings_become '#FALSE#\r\n1\r\n"USB Camera"\r\n"USB Camera #2"\r\n' "USB Camera #2 added"
wait_for_quadrants added-mjpeg 180

# 5. Busy: another program streams "USB Camera"; starting it fails with a message that says so.
ui menu Cameras "Stop camera"
settings_become '#FALSE#\r\n-1\r\n"USB Camera"\r\n"USB Camera #2"\r\n' "camera stopped"
(exec gst-launch-1.0 -q v4l2src device="$cameras/yuyv" ! fakesink) \
    >"$work/other-program.log" 2>&1 &
other_pid=$!
# Whether some process holds the camera, read from the kernel's list of locks: trying the lock
# would make the camera busy for the other program just as it sets its format.
camera_is_held() {
    local inode
    problem="no process holds its lock"
    inode="$(stat -c %i "$cameras/$1.lock" 2>/dev/null)" || return 1
    awk -v inode=":$inode" '$2 == "FLOCK" && substr($6, length($6) - length(inode) + 1) == inode \
        { found = 1 } END { exit !found }' /proc/locks
}
wait_until 10 "the other program to stream the camera" camera_is_held yuyv
ui menu Cameras "Start camera" "USB Camera"
# The message names the program that holds the camera.
message_says "It is in use by another program: gst-launch-1.0 (process $other_pid)."
wait_for_log "in use by another program"
stop_process "$other_pid"

# 6. Unplugged while it runs: reported as not connected; plugged back in, it runs by itself.
ui menu Cameras "Start camera" "USB Camera"
settings_become '#FALSE#\r\n0\r\n"USB Camera"\r\n"USB Camera #2"\r\n' "USB Camera started"
ui expect checked Cameras "Start camera" "USB Camera"
wait_for_quadrants started 240
unplug yuyv
message_says "The camera is not connected"
wait_for_log "The camera is not connected"
settings_are '#FALSE#\r\n-1\r\n"USB Camera"\r\n"USB Camera #2"\r\n' "USB Camera unplugged"
plug yuyv
settings_become '#FALSE#\r\n0\r\n"USB Camera"\r\n"USB Camera #2"\r\n' "USB Camera plugged back in"
wait_for_quadrants replugged 240
close_program

echo "PASS: sorted twins, live picture, snap+save, busy camera, unplug, replug"
