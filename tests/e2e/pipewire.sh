#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Stillframe developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# End to end with a PipeWire camera: the program under Xvfb with a PipeWire daemon and session
# manager of this script's own, in a private runtime folder, and a camera node offered by a
# second process ("PipeWire Test Camera": colour bars through pipewiresink mode=provide). Driven
# through the program's accessibility tree, checked through the tree, screenshots, files and the
# program's terminal output:
#   the add dialog lists it before "Test Pattern Camera"; it shows its picture; Snap+Save writes a
#   JPEG of it; when its provider ends while it runs, one message says it is not connected, and
#   offered again it runs again by itself; the same when PipeWire itself stops and starts again;
#   with WirePlumber not running, the window still shows at once and a message says that the
#   desktop's media service did not connect the camera.
#
# Usage: pipewire.sh <stillframe>, with the fake camera's environment set (the machine's V4L2
# cameras hidden: FAKECAM_TEST_ENVIRONMENT of tests/fakecam/CMakeLists.txt); this script gives
# the program a runtime folder where only its own PipeWire runs.
# Exits 77 (skipped) when Xvfb, xdotool, ImageMagick, D-Bus, at-spi2-core, Python's AT-SPI
# bindings, gst-launch-1.0, pipewire or wireplumber is missing.
set -euo pipefail

app="$(realpath "$1")"
[ -n "${LD_PRELOAD:-}" ] || { echo "FAIL: run with the fake camera's environment"; exit 1; }

source "$(dirname "$0")/lib.sh"
e2e_require_tools
for tool in gst-launch-1.0 pipewire wireplumber pw-cli; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
e2e_start
echo "working in $work"

# No fake camera: the list holds the PipeWire camera and the test camera only.
mkdir "$work/cameras"
export FAKECAM_DIR="$work/cameras"

runtime="$work/runtime"
session="$runtime/session"
mkdir -m 700 "$runtime"
# WirePlumber links the program's stream to its camera; its device monitors stay off (their
# fragments replace the installed ones of the same name), so it offers none of the machine's.
mkdir -p "$session/config/wireplumber/main.lua.d" "$session/config/wireplumber/bluetooth.lua.d"
echo 'load_module("metadata")' >"$session/config/wireplumber/main.lua.d/90-enable-all.lua"
echo '-- no Bluetooth' >"$session/config/wireplumber/bluetooth.lua.d/90-enable-all.lua"
# PipeWire's processes: the private folders, no session bus (nothing starts one), no fake.
pipewire_env=(-u LD_PRELOAD XDG_RUNTIME_DIR="$runtime" XDG_CONFIG_HOME="$session/config"
    XDG_STATE_HOME="$session/state" XDG_DATA_HOME="$session/data"
    DBUS_SESSION_BUS_ADDRESS="unix:path=$session/no-bus")

pipewire_pid=""
wireplumber_pid=""
provider_pid=""
stop_pipewire() {
    stop_process "$wireplumber_pid"
    stop_process "$pipewire_pid"
    wireplumber_pid="" pipewire_pid=""
}
stop_providing() {
    stop_process "$provider_pid"
    provider_pid=""
}
trap 'stop_providing; stop_pipewire; e2e_cleanup' EXIT

start_pipewire() {
    (exec env "${pipewire_env[@]}" pipewire) >>"$work/pipewire.log" 2>&1 &
    pipewire_pid=$!
    wait_until 10 "PipeWire to start" test -S "$runtime/pipewire-0"
    (exec env "${pipewire_env[@]}" wireplumber) >>"$work/wireplumber.log" 2>&1 &
    wireplumber_pid=$!
}

# Offers the camera and waits until PipeWire has its node. (pipewiresink sends nothing more once
# PipeWire has paused its node for a moment without a consumer: the node is never paused.)
provide() {
    (exec env "${pipewire_env[@]}" gst-launch-1.0 -q videotestsrc is-live=true \
        ! video/x-raw,format=YUY2,width=640,height=480,framerate=30/1 \
        ! pipewiresink mode=provide \
        'stream-properties="props,media.class=(string)Video/Source,node.pause-on-idle=(string)false,node.description=(string)\"PipeWire Test Camera\""') \
        >>"$work/provider.log" 2>&1 &
    provider_pid=$!
    wait_until 10 "PipeWire to list the camera" pipewire_lists_camera
}

pipewire_lists_camera() {
    problem="pw-cli ls Node does not name it"
    env "${pipewire_env[@]}" pw-cli ls Node 2>/dev/null | grep -q '"PipeWire Test Camera"'
}

said_not_connected() {
    grep -cF "The camera is not connected" "$work/app.log" || true
}

# The camera failed while it ran: a message says it is not connected.
reported_not_connected() {
    message_says "The camera is not connected"
    settings_are '#FALSE#\r\n-1\r\n"PipeWire Test Camera"\r\n' "$1"
}

# Running again, with the bars in the preview, after one message only: no second message box
# shows and the program said once more than `before` times that the camera is not connected.
runs_again_after_one_message() {
    local before="$2"
    settings_become '#FALSE#\r\n0\r\n"PipeWire Test Camera"\r\n' "$1"
    wait_for_bars preview "$1" "$1"
    ui windows
    [ "$said" = "frame:Stillframe" ] || fail "a second message followed ($1): $said"
    [ "$(said_not_connected)" -eq $((before + 1)) ] ||
        fail "the program did not say once that the camera is not connected ($1)"
    echo "reported once as not connected, and runs again ($1)"
}

start_pipewire
provide
start_program XDG_RUNTIME_DIR="$runtime"

# 1. Added from the list, whose first entry it is ("PipeWire ..." before "Test ..."): its picture.
ui menu Cameras "Add new camera..."
ui expect-front "dialog:Add new camera"
ui entries
[ "$said" = "'PipeWire Test Camera' 'Test Pattern Camera'" ] || fail "the add dialog lists $said"
ui choose "PipeWire Test Camera"
ui press Ok
ui expect-front frame:Stillframe
settings_become '#FALSE#\r\n0\r\n"PipeWire Test Camera"\r\n' "the PipeWire camera added"
wait_for_bars preview added "PipeWire camera"

# 2. Snap+Save: a JPEG of its picture at its full size.
snap_save "$work/shot.jpg" "$work/shot"
/usr/bin/convert "$work/shot.jpg" -resize 320x240 "$work/shot-small.png"
image_shows_bars "$work/shot-small.png" "saved picture"

# 3. Its provider ends while it runs: not connected; offered again, it runs again by itself.
before="$(said_not_connected)"
stop_providing
reported_not_connected "the PipeWire camera gone"
provide
runs_again_after_one_message offered-again "$before"

# 4. PipeWire stops while it runs: the same; PipeWire and the camera back, it runs again.
before="$(said_not_connected)"
stop_pipewire
reported_not_connected "PipeWire stopped"
stop_providing
start_pipewire
provide
runs_again_after_one_message pipewire-back "$before"
close_program

# 5. WirePlumber not running: PipeWire lists the camera but nothing links the program's stream to
#    it. Started again, the program shows its window (the driver waits a bounded time for it)
#    and says that the desktop's media service did not connect the remembered camera.
stop_process "$wireplumber_pid"
wireplumber_pid=""
start_program XDG_RUNTIME_DIR="$runtime"
message_says "The desktop's media service (PipeWire) did not connect the camera"
close_program

echo "PASS: listed, live picture, snap+save, provider ended and back, PipeWire stopped and back," \
    "not connected without WirePlumber"
