#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Stillframe developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# `stillframe --serve` under load, on a fake USB camera (MJPEG 1280x720, 30 fps): 50 stream
# clients (curl) for SECONDS (default 60) beside one that reads a byte a second
# (tests/serve/clients.py stall); prints the slowest and fastest client's frames per second and
# the server's resident memory after 10 s and at the end (it must not grow with time).
# Usage: bench/serve_load.sh [SECONDS] [BUILD_DIR]
set -euo pipefail
. "$(dirname "$0")/../tests/lib.sh"
seconds="${1:-60}"
build="$(realpath "${2:-build}")"
here="$(cd "$(dirname "$0")/.." && pwd)"
app="$build/app/stillframe"

work="$(mktemp -d)"
cleanup() {
    stop_started
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [ ! -f "$work/err" ] || tail -20 "$work/err" >&2
    exit 1
}
fake_camera_environment "$work" "$build"
fake_camera cam 'card=Load Camera' 'formats=MJPG:1280x720@30'

LD_PRELOAD="$build/tests/fakecam/libfakecam.so" "$app" --serve 127.0.0.1:0 --camera "Load Camera" \
    >"$work/out" 2>"$work/err" &
server=$!
pids+=("$server")
wait_until 30 "the server to start" grep -q '^Serving' "$work/out"
url="$(sed -n 's/^Serving .* at \([^ ]*\) .*/\1/p' "$work/out")"
port="$(sed 's|.*:\([0-9]*\)/$|\1|' <<<"$url")"
rss() { awk '/^VmRSS/ { print $2 / 1024 " MiB" }' "/proc/$server/status"; }

python3 "$here/tests/serve/clients.py" stall 127.0.0.1 "$port" "$seconds" >"$work/slow" &
pids+=($!)
for i in $(seq 50); do
    (curl -s -N -m "$seconds" "${url}stream" | grep -a -c 'Content-Type: image/jpeg' >"$work/client$i" || true) &
    pids+=($!)
done
sleep 10
early="$(rss)"
sleep $((seconds - 10))
wait "${pids[@]:1}" 2>/dev/null || true
late="$(rss)"
sort -n "$work"/client* | awk -v s="$seconds" 'NR == 1 { min = $1 } { max = $1 }
    END { printf "50 clients for %d s: %.1f to %.1f frames per second each\n", s, min / s, max / s }'
echo "the slow reader read $(cat "$work/slow") bytes; server memory $early after 10 s, $late at the end"
