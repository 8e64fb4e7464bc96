#!/usr/bin/env bash
# End to end with a PipeWire camera: the program under Xvfb with a PipeWire daemon and session
# manager of this script's own, in a private runtime folder, and a camera node offered by a
# second process ("PipeWire Test Camera": colour bars through pipewiresink mode=provide). Driven
# by clicks and keys, checked through screenshots, files and the program's terminal output:
#   the add dialog lists it before "Test Pattern Camera"; it shows its picture; Snap+Save writes a
#   JPEG of it; when its provider ends while it runs, one message says it is not connected, and
#   offered again it runs again by itself; the same when PipeWire itself stops and starts again.
#
# Usage: pipewire.sh <stillframe>, with the fake camera's environment set (the machine's V4L2
# cameras hidden: FAKECAM_TEST_ENVIRONMENT of tests/fakecam/CMakeLists.txt); this script gives
# the program a runtime folder where only its own PipeWire runs.
# Exits 77 (skipped) when Xvfb, xdotool, ImageMagick, gst-launch-1.0, pipewire or wireplumber is
# missing.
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
stop_pid() {
    [ -n "$1" ] || return 0
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
stop_pipewire() {
    stop_pid "$wireplumber_pid"
    stop_pid "$pipewire_pid"
    wireplumber_pid="" pipewire_pid=""
}
stop_providing() {
    stop_pid "$provider_pid"
    provider_pid=""
}
trap 'stop_providing; stop_pipewire; e2e_cleanup' EXIT

start_pipewire() {
    (exec env "${pipewire_env[@]}" pipewire) >>"$work/pipewire.log" 2>&1 &
    pipewire_pid=$!
    for _ in $(seq 100); do
        [ -S "$runtime/pipewire-0" ] && break
        sleep 0.1
    done
    [ -S "$runtime/pipewire-0" ] || fail "PipeWire did not start"
    (exec env "${pipewire_env[@]}" wireplumber) >>"$work/wireplumber.log" 2>&1 &
    wireplumber_pid=$!
}

# Offers the camera and waits (up to 10 s) until PipeWire has its node. (pipewiresink sends
# nothing more once PipeWire has paused its node for a moment without a consumer: the node is
# never paused.)
provide() {
    (exec env "${pipewire_env[@]}" gst-launch-1.0 -q videotestsrc is-live=true \
        ! video/x-raw,format=YUY2,width=640,height=480,framerate=30/1 \
        ! pipewiresink mode=provide \
        'stream-properties="props,media.class=(string)Video/Source,node.pause-on-idle=(string)false,node.description=(string)\"PipeWire Test Camera\""') \
        >>"$work/provider.log" 2>&1 &
    provider_pid=$!
    for _ in $(seq 100); do
        env "${pipewire_env[@]}" pw-cli ls Node 2>/dev/null | grep -q '"PipeWire Test Camera"' &&
            return 0
        sleep 0.1
    done
    fail "PipeWire does not list the camera"
}

launch() {
    (cd "$work" && exec env QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$runtime" "$app") \
        >>"$work/app.log" 2>&1 &
    app_pid=$!
}

# Waits (up to 10 s) until the running camera's index in Settings.txt is `index`.
settings_index_becomes() {
    for _ in $(seq 100); do
        [ "$(sed -n 2p "$work/Settings.txt" | tr -d '\r')" = "$1" ] && return 0
        sleep 0.1
    done
    fail "Settings.txt never recorded camera $1: $(od -c "$work/Settings.txt" | head -n 4)"
}

said_not_connected() {
    grep -cF "The camera is not connected" "$work/app.log" || true
}

# The camera failed while it ran: one message that it is not connected, then none. `before` is
# how often the program had said so before.
reported_not_connected_once() {
    local before="$2"
    wait_for_windows 2 >/dev/null
    shot "$1" >/dev/null
    close_message
    sleep 1
    [ "$(visible_windows | wc -l)" -eq 1 ] || fail "a second message followed ($(shot second))"
    [ "$(grep -cF "The camera is not connected" "$work/app.log")" -eq $((before + 1)) ] ||
        fail "the program did not say once that the camera is not connected"
    echo "reported once as not connected ($1)"
}

start_pipewire
provide
launch
wait_for_windows 1 >/dev/null
find_main_window
sleep 0.5

# 1. Added from the list, whose first item it is ("PipeWire ..." before "Test ..."): its picture.
cameras_menu "Add new camera..."
wait_for_windows 2 >/dev/null
sleep 0.3
shot add-dialog >/dev/null
xdotool key Home Return
wait_for_windows 1 >/dev/null
sleep 1.5
settings_are '#FALSE#\r\n0\r\n"PipeWire Test Camera"\r\n' "the PipeWire camera added"
preview_shows_bars added "PipeWire camera"

# 2. Snap+Save: a JPEG of its picture at its full size.
snap_save "$work/shot.jpg" save-dialog "$work/shot"
/usr/bin/convert "$work/shot.jpg" -resize 320x240 "$work/shot-small.png"
check_bars "$work/shot-small.png" 0 60 "saved picture"

# 3. Its provider ends while it runs: not connected; offered again, it runs again by itself.
said="$(said_not_connected)"
stop_providing
reported_not_connected_once provider-ended "$said"
settings_are '#FALSE#\r\n-1\r\n"PipeWire Test Camera"\r\n' "the PipeWire camera gone"
provide
settings_index_becomes 0
sleep 1
preview_shows_bars offered-again "offered again"

# 4. PipeWire stops while it runs: the same; PipeWire and the camera back, it runs again.
said="$(said_not_connected)"
stop_pipewire
reported_not_connected_once pipewire-stopped "$said"
settings_are '#FALSE#\r\n-1\r\n"PipeWire Test Camera"\r\n' "PipeWire stopped"
stop_providing
start_pipewire
provide
settings_index_becomes 0
sleep 1
preview_shows_bars pipewire-back "PipeWire back"
close_program

echo "PASS: listed, live picture, snap+save, provider ended and back, PipeWire stopped and back"
