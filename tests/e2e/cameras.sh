#!/usr/bin/env bash
# End to end with USB cameras: the program under Xvfb with two fake USB cameras of one model
# ("USB Camera": a YUYV camera in port 2, an MJPEG camera in port 3) served to GStreamer's real
# v4l2src by tests/fakecam. Driven by clicks and keys, checked through screenshots, files and
# the messages the program writes to its terminal:
#   the add dialog lists "Test Pattern Camera", "USB Camera" and "USB Camera #2" in this order;
#   the first one shows its moving picture; Snap+Save writes a JPEG of it; the camera in use by
#   another program fails to start with a message saying so; unplugged while it runs, it is
#   reported as not connected; plugged back in, it runs again by itself.
#
# Usage: cameras.sh <stillframe>, with the fake camera's environment (LD_PRELOAD, its provider
# plugin, real cameras hidden: FAKECAM_TEST_ENVIRONMENT of tests/fakecam/CMakeLists.txt) set.
# Exits 77 (skipped) when Xvfb, xdotool, ImageMagick or gst-launch-1.0 is missing.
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
launch() {
    (cd "$work" && exec env QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" "$app") \
        >>"$work/app.log" 2>&1 &
    app_pid=$!
}

# The four quadrants of the fake cameras' picture in the preview pane, whose picture is 320
# pixels wide and `height` high.
preview_shows_quadrants() {
    local image height="$2" format="" i x y
    local -a seen expected=("200 40 40" "40 170 60" "40 60 200" "220 200 40")
    image="$(shot "$1")"
    for i in 0 1 2 3; do
        x=$((X + 7 + (i % 2 == 0 ? 80 : 240)))
        y=$((top + 25 + (i < 2 ? height / 4 : 3 * height / 4)))
        format+="%[fx:int(255*p{$x,$y}.r)] %[fx:int(255*p{$x,$y}.g)] %[fx:int(255*p{$x,$y}.b)] "
    done
    read -r -a seen <<<"$(/usr/bin/convert "$image" -format "$format" info:)"
    for i in 0 1 2 3; do
        local want=(${expected[$i]}) c
        for c in 0 1 2; do
            local got="${seen[$((3 * i + c))]}"
            [ $((got - want[c])) -le 40 ] && [ $((want[c] - got)) -le 40 ] ||
                fail "quadrant $i of the preview is ${seen[*]:$((3 * i)):3}, not ${expected[$i]} ($image)"
        done
    done
    echo "the preview shows the camera's picture ($1)"
}

# Waits (up to 10 s) for a line of the program's terminal output that holds `text`.
wait_for_log() {
    for _ in $(seq 100); do
        grep -qF "$1" "$work/app.log" && {
            echo "the program said: $(grep -F "$1" "$work/app.log" | tail -n 1)"
            return 0
        }
        sleep 0.1
    done
    fail "the program never said \"$1\""
}

# "Cameras" > "Add new camera..." > the list item at `index` (0 is the first).
add_camera() {
    cameras_menu "Add new camera..."
    wait_for_windows 2 >/dev/null
    sleep 0.3
    shot "add-dialog-$1" >/dev/null
    xdotool key Home
    for _ in $(seq "$1"); do xdotool key Down; done
    xdotool key Return
    wait_for_windows 1 >/dev/null
    sleep 1.5
}

launch
wait_for_windows 1 >/dev/null
find_main_window
sleep 0.5

# 1. The sorted list: item 1 is "USB Camera", the YUYV camera in port 2 (4:3).
add_camera 1
settings_are '#FALSE#\r\n0\r\n"USB Camera"\r\n' "USB Camera added"
preview_shows_quadrants added-yuyv 240

# 2. The picture moves: the marker crosses the middle row.
row="320x8+$((X + 7))+$((top + 25 + 116))"
change="$(change_between_shots live 0.5 "$row")"
[ "$change" -ge 5 ] || fail "the marker did not move in half a second: change $change/1000 at $row"
echo "the picture is live (the marker's row changed by $change/1000)"

# 3. Snap+Save: a JPEG of the camera's picture at its full size.
snap_save "$work/shot.jpg" save-dialog "$work/shot"
pixel="$(/usr/bin/convert "$work/shot.jpg" -format '%[fx:int(255*p{160,100}.r)]' info:)"
[ "$pixel" -ge 160 ] || fail "the saved picture's top left quadrant is not red: $pixel"
echo "shot.jpg shows the camera's picture"

# 4. Item 2 is "USB Camera #2", the MJPEG camera in port 3 (16:9).
add_camera 2
settings_are '#FALSE#\r\n1\r\n"USB Camera"\r\n"USB Camera #2"\r\n' "USB Camera #2 added"
preview_shows_quadrants added-mjpeg 180

# 5. Busy: another program streams "USB Camera"; starting it fails with a message that says so.
cameras_menu "Stop camera"
(exec gst-launch-1.0 -q v4l2src device="$cameras/yuyv" ! fakesink) \
    >"$work/other-program.log" 2>&1 &
other_pid=$!
# Whether some process holds the camera, read from the kernel's list of locks: trying the lock
# would make the camera busy for the other program just as it sets its format.
camera_is_held() {
    local inode
    inode="$(stat -c %i "$cameras/$1.lock" 2>/dev/null)" || return 1
    awk -v inode=":$inode" '$2 == "FLOCK" && substr($6, length($6) - length(inode) + 1) == inode \
        { found = 1 } END { exit !found }' /proc/locks
}
for _ in $(seq 100); do
    camera_is_held yuyv && break
    sleep 0.1
done
camera_is_held yuyv || fail "the other program does not stream the camera"
start_first_camera
wait_for_windows 2 >/dev/null
wait_for_log "in use by another program"
shot busy-message >/dev/null
close_message
kill "$other_pid"
wait "$other_pid" 2>/dev/null || true

# 6. Unplugged while it runs: reported as not connected; plugged back in, it runs by itself.
start_first_camera
settings_are '#FALSE#\r\n0\r\n"USB Camera"\r\n"USB Camera #2"\r\n' "USB Camera started"
preview_shows_quadrants started 240
unplug yuyv
wait_for_windows 2 >/dev/null
wait_for_log "The camera is not connected"
shot unplugged-message >/dev/null
close_message
settings_are '#FALSE#\r\n-1\r\n"USB Camera"\r\n"USB Camera #2"\r\n' "USB Camera unplugged"
plug yuyv
for _ in $(seq 100); do
    [ "$(sed -n 2p "$work/Settings.txt" | tr -d '\r')" = 0 ] && break
    sleep 0.1
done
settings_are '#FALSE#\r\n0\r\n"USB Camera"\r\n"USB Camera #2"\r\n' "USB Camera plugged back in"
sleep 1
preview_shows_quadrants replugged 240
close_program

echo "PASS: sorted twins, live picture, snap+save, busy camera, unplug, replug"
