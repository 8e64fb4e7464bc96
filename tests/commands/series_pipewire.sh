#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Stillframe developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# A series from a PipeWire camera while PipeWire itself stops and starts again: a PipeWire
# daemon, its session manager and a camera node (colour bars through pipewiresink mode=provide)
# of the script's own, in a private runtime folder. The series says when the camera went and when
# it came back, with the shots missed while it was away, goes on writing whole pictures, and ends
# with status 0 on SIGTERM, its closing count matching its lines.
#
# Usage: series_pipewire.sh <stillframe>, with the fake camera's script environment (the
# machine's own cameras hidden). Exits 77 (skipped) when pipewire, wireplumber, pw-cli,
# gst-launch-1.0 or ImageMagick is missing.
set -euo pipefail

app="$(realpath "$1")"
. "$(dirname "$0")/../lib.sh"
for tool in pipewire wireplumber pw-cli gst-launch-1.0 identify; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/series-pipewire-XXXXXX")"
cleanup() {
    stop_started
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [ ! -s "$work/log" ] || { echo "--- the series' log:" >&2; tail -20 "$work/log" >&2; }
    exit 1
}

# No fake USB camera: the PipeWire camera is the only one.
fake_camera_environment "$work"
app="$(program_with_fake_camera "$app" "$work/stillframe")"
runtime="$XDG_RUNTIME_DIR"
session="$runtime/session"
# WirePlumber links the series' stream to the camera; its device monitors stay off, so it offers
# none of the machine's.
mkdir -p "$session/config/wireplumber/main.lua.d" "$session/config/wireplumber/bluetooth.lua.d"
echo 'load_module("metadata")' >"$session/config/wireplumber/main.lua.d/90-enable-all.lua"
echo '-- no Bluetooth' >"$session/config/wireplumber/bluetooth.lua.d/90-enable-all.lua"
pipewire_env=(XDG_CONFIG_HOME="$session/config" XDG_STATE_HOME="$session/state"
    XDG_DATA_HOME="$session/data" DBUS_SESSION_BUS_ADDRESS="unix:path=$session/no-bus")

camera_listed() { env "${pipewire_env[@]}" pw-cli ls Node 2>/dev/null | grep -q '"PipeWire Test Camera"'; }
running=()
start_pipewire() {
    env "${pipewire_env[@]}" pipewire >>"$work/pipewire.log" 2>&1 &
    running=($!)
    wait_until 10 "PipeWire to start" test -S "$runtime/pipewire-0"
    env "${pipewire_env[@]}" wireplumber >>"$work/wireplumber.log" 2>&1 &
    running+=($!)
    env "${pipewire_env[@]}" gst-launch-1.0 -q videotestsrc is-live=true \
        ! video/x-raw,format=YUY2,width=640,height=480,framerate=30/1 \
        ! pipewiresink mode=provide \
        'stream-properties="props,media.class=(string)Video/Source,node.pause-on-idle=(string)false,node.description=(string)\"PipeWire Test Camera\""' \
        >>"$work/provider.log" 2>&1 &
    running+=($!)
    pids+=("${running[@]}")
    wait_until 10 "PipeWire to list the camera" camera_listed
}
# Stops the camera's provider, WirePlumber and PipeWire, in that order, and forgets their pids.
stop_pipewire() {
    local pid kept=()
    for ((i = ${#running[@]} - 1; i >= 0; i--)); do
        kill "${running[$i]}" 2>/dev/null || true
        wait "${running[$i]}" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do [[ " ${running[*]} " == *" $pid "* ]] || kept+=("$pid"); done
    pids=("${kept[@]}")
    running=()
}

start_pipewire
"$app" --camera "PipeWire Test Camera" --every 0.5 --into "$work" --name 'pw-%H%M%S-%s.jpg' \
    >"$work/out" 2>"$work/log" &
series=$!
pids+=("$series")
printed() { wc -l <"$work/out"; }
at_least() { [ "$(printed)" -ge "$1" ]; }
logged() { grep -q -- "$1" "$work/log"; }
wait_until 30 "the first pictures" at_least 3

stop_pipewire
wait_until 20 "the camera's going to be logged" logged 'the camera "PipeWire Test Camera" went'
start_pipewire
wait_until 30 "the camera's return to be logged" logged 'the camera "PipeWire Test Camera" is back after'
before="$(printed)"
wait_until 20 "pictures after PipeWire came back" at_least $((before + 3))

kill -TERM "$series"
status=0
wait "$series" || status=$?
[ "$status" -eq 0 ] || fail "the series ended with $status on SIGTERM"
# The closing count comes when a shot was missed; without one, the stop's line has the count.
closing="$(tail -n 1 "$work/log")"
if [[ "$closing" =~ ([0-9]+)\ pictures?\ written,\ ([0-9]+)\ shots?\ missed$ ]]; then
    written="${BASH_REMATCH[1]}" missed="${BASH_REMATCH[2]}"
elif [[ "$closing" =~ stopped\ by\ SIGTERM\ after\ ([0-9]+)\ pictures?$ ]]; then
    written="${BASH_REMATCH[1]}" missed=0
else
    fail "the log does not close with a count: $closing"
fi
[ "$written" -eq "$(printed)" ] || fail "the log says $written written, the series printed $(printed)"
away="$({ grep -oE '[0-9]+ shots? missed while it was away' "$work/log" || true; } | awk '{ n += $1 } END { print n + 0 }')"
late="$({ grep -oE '[0-9]+ shots? skipped: their time passed' "$work/log" || true; } | awk '{ n += $1 } END { print n + 0 }')"
[ "$missed" -eq $((away + late)) ] || fail "the log closes with $missed missed, its lines say $((away + late))"
while read -r file; do
    [ "$(identify -format '%m %w %h' "$file" 2>/dev/null)" = "JPEG 640 480" ] || fail "$file is no whole JPEG"
done <"$work/out"
echo "PipeWire stopped and started again: $(grep -o 'is back after .*' "$work/log");" \
    "$(printed) whole pictures"
echo "PASS"
