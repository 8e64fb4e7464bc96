#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Stillframe developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# `stillframe --serve` against Debian's ustreamer on the same kind of fake USB camera under the
# real V4L2 calls, one after the other, from one run: the serving process's CPU time over
# SECONDS (default 15) while curl clients read the stream, and the time from a /snapshot request
# to its last byte on a running camera (median of 301).
#   1. MJPEG 1920x1080 at 30 fps, one client: stillframe (frames passed on) against
#      `ustreamer --format=MJPEG --encoder=HW` (passed on too); then both with 20 clients.
#   2. YUYV 1280x720 at 30 fps, one client, JPEG quality 80 both: against
#      `ustreamer --format=YUYV --encoder=CPU --quality=80`; then stillframe with no client.
#   3. /snapshot of the running MJPEG camera, both.
# Prints each figure and the ratios. Usage: bench/serve_cpu.sh [SECONDS] [BUILD_DIR]
set -euo pipefail
. "$(dirname "$0")/../tests/lib.sh"
seconds="${1:-15}"
build="$(realpath "${2:-build}")"
app="$build/app/stillframe"
for tool in ustreamer curl; do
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
    [ ! -f "$work/server.log" ] || tail -20 "$work/server.log" >&2
    exit 1
}
fake_camera_environment "$work" "$build"
fake_camera mjpeg 'card=Big MJPEG' 'formats=MJPG:1920x1080@30'
fake_camera yuyv 'card=Raw HD' 'formats=YUYV:1280x720@30'
preload="$build/tests/fakecam/libfakecam.so"
port=18000

# CPU seconds (user + system) the process has used.
cpu_of() { awk -v hz="$(getconf CLK_TCK)" '{ print ($14 + $15) / hz }' "/proc/$1/stat"; }
# Starts $@ as the server with the fake preloaded; sets $server.
start_server() {
    LD_PRELOAD="$preload" "$@" >"$work/server.log" 2>&1 &
    server=$!
    pids+=("$server")
    wait_until 20 "$1 to answer on port $port" curl -s -o /dev/null "http://127.0.0.1:$port/snapshot"
}
stop_server() {
    kill "$server"
    wait "$server" 2>/dev/null || true
    port=$((port + 1))
}
# The server's CPU share (1.0: one core) while N clients read the stream.
measure() {
    local n="$1" i before after
    local -a clients=()
    for ((i = 0; i < n; i++)); do
        curl -s -N -o /dev/null "http://127.0.0.1:$port/stream" &
        clients+=($!)
    done
    sleep 3  # the camera started and the clients reading
    before="$(cpu_of "$server")"
    sleep "$seconds"
    after="$(cpu_of "$server")"
    for i in "${clients[@]}"; do kill "$i" 2>/dev/null || true; done
    for i in "${clients[@]}"; do wait "$i" 2>/dev/null || true; done
    awk -v a="$after" -v b="$before" -v s="$seconds" 'BEGIN { printf "%.3f", (a - b) / s }'
}
snapshot_ms() {
    curl -s -N -o /dev/null "http://127.0.0.1:$port/stream" &
    local keeper=$! i
    sleep 3
    for i in $(seq 301); do
        curl -s -o /dev/null -w '%{time_total}\n' "http://127.0.0.1:$port/snapshot"
    done | sort -n | sed -n 151p | awk '{ printf "%.3f", $1 * 1000 }'
    kill "$keeper"
    wait "$keeper" 2>/dev/null || true
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

start_server "$app" --serve "127.0.0.1:$port" --camera "Big MJPEG"
mjpeg_one="$(measure 1)"
mjpeg_twenty="$(measure 20)"
stillframe_snapshot="$(snapshot_ms)"
stop_server
start_server ustreamer --device="$FAKECAM_DIR/mjpeg" --format=MJPEG --encoder=HW \
    --resolution=1920x1080 --desired-fps=30 --host=127.0.0.1 --port="$port"
ustreamer_mjpeg="$(measure 1)"
ustreamer_twenty="$(measure 20)"
ustreamer_snapshot="$(snapshot_ms)"
stop_server

start_server "$app" --serve "127.0.0.1:$port" --camera "Raw HD"
yuyv_one="$(measure 1)"
sleep 7  # past the idle stop
yuyv_none="$(measure 0)"
stop_server
start_server ustreamer --device="$FAKECAM_DIR/yuyv" --format=YUYV --encoder=CPU --quality=80 \
    --resolution=1280x720 --desired-fps=30 --host=127.0.0.1 --port="$port"
ustreamer_yuyv="$(measure 1)"
stop_server

echo "MJPEG 1920x1080, 1 client: stillframe $mjpeg_one, ustreamer $ustreamer_mjpeg CPU;" \
    "ratio $(ratio "$mjpeg_one" "$ustreamer_mjpeg") (at most 1.0)"
echo "MJPEG 1920x1080, 20 clients: stillframe $mjpeg_twenty CPU;" \
    "$(ratio "$mjpeg_twenty" "$mjpeg_one") x its one-client figure (at most 1.3);" \
    "ustreamer $ustreamer_twenty CPU, $(ratio "$ustreamer_twenty" "$ustreamer_mjpeg") x its own," \
    "and stillframe's 20 clients $(ratio "$mjpeg_twenty" "$ustreamer_twenty") x ustreamer's 20"
echo "YUYV 1280x720 q80, 1 client: stillframe $yuyv_one, ustreamer $ustreamer_yuyv CPU;" \
    "ratio $(ratio "$yuyv_one" "$ustreamer_yuyv") (at most 1.0)"
echo "YUYV 1280x720, no client: stillframe $yuyv_none CPU;" \
    "$(ratio "$yuyv_none" "$yuyv_one") x its one-client figure (at most 0.1)"
echo "/snapshot on a running camera: stillframe $stillframe_snapshot ms, ustreamer" \
    "$ustreamer_snapshot ms; ratio $(ratio "$stillframe_snapshot" "$ustreamer_snapshot") (at most 1.0)"
