#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Stillframe developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# `stillframe --serve` end to end, with fake USB cameras under the real v4l2src and clients
# nobody here wrote: curl (snapshot, headers, HEAD, 404, 405, the password and address rules,
# TLS), ffmpeg and GStreamer's souphttpsrc decoding the stream, Debian's chromium showing the page;
# and misbehaving clients (tests/serve/clients.py): a request one byte a second, hostile
# requests, connections dropped mid-request, more clients than the limit. A camera in use by
# another program, and one unplugged while a stream is watched.
#
# Usage: serve.sh <stillframe>, with the fake camera's environment (FAKECAM_TEST_ENVIRONMENT of
# tests/fakecam/CMakeLists.txt) set. Exits 77 (skipped) when curl, ffmpeg, gst-launch-1.0,
# ImageMagick or python3 is missing; the browser's part is skipped, saying so, without chromium.
set -euo pipefail

app="$(realpath "$1")"
here="$(cd "$(dirname "$0")" && pwd)"
for tool in curl ffmpeg gst-launch-1.0 identify compare python3 openssl; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

. "$here/../lib.sh"
work="$(mktemp -d "${TMPDIR:-/tmp}/serve-XXXXXX")"
cleanup() {
    stop_started
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    for f in "$work"/*.err; do [ -f "$f" ] && { echo "--- $f" >&2; tail -20 "$f" >&2; }; done
    exit 1
}
pass() { echo "ok: $*"; }


fake_camera_environment "$work"
app="$(program_with_fake_camera "$app" "$work/stillframe")"
fake_camera mjpeg 'card=Table Camera' 'bus=usb-0000:00:14.0-2' 'formats=MJPG:1280x720@30' \
    'mjpeg_no_dht=1'
fake_camera yuyv 'card=Raw Camera' 'bus=usb-0000:00:14.0-3' 'formats=YUYV:640x480@30'

# Starts a server named $1 with the arguments after it; sets $pid and $url (and $host, $port).
serve() {
    local name="$1"
    shift
    "$app" --serve "$@" >"$work/$name.out" 2>"$work/$name.err" &
    pid=$!
    pids+=("$pid")
    wait_until 30 "server $name to start" grep -q '^Serving' "$work/$name.out"
    url="$(sed -n 's/^Serving .* at \([^ ]*\) .*/\1/p' "$work/$name.out")"
    host="$(sed 's|^https\?://\([^/]*\):[0-9]*/$|\1|' <<<"$url")"
    port="$(sed 's|.*:\([0-9]*\)/$|\1|' <<<"$url")"
}
# Stops server $1 by its pid; it must end with status 0.
stop() {
    local status=0
    kill -TERM "$1"
    wait "$1" || status=$?
    [ "$status" = 0 ] || fail "the server ended with status $status"
}
# A header's value in curl's header dump $1.
header() { sed -n "s/^$2: \(.*\)\r$/\1/Ip" "$1" | head -1; }
open_fds() { find "/proc/$1/fd" -mindepth 1 -maxdepth 1 | wc -l; }
running() { curl -s "${url}state" | grep -q "\"running\":$1"; }

## The MJPEG camera: the URLs and their headers.
serve mjpeg 127.0.0.1:0 --camera "Table Camera"
mjpeg_pid=$pid mjpeg_url=$url
for path in snapshot '?action=snapshot'; do
    code="$(curl -s -D "$work/h" -o "$work/snap.jpg" -w '%{http_code}' "$url$path")"
    [ "$code" = 200 ] || fail "/$path answered $code"
    [ "$(header "$work/h" Content-Type)" = image/jpeg ] || fail "/$path is not image/jpeg"
    [ "$(header "$work/h" Cache-Control)" = no-store ] || fail "/$path may be cached"
    [ "$(identify -format '%m %wx%h' "$work/snap.jpg")" = "JPEG 1280x720" ] ||
        fail "/$path is not the camera's 1280x720 JPEG"
    [ "$(header "$work/h" Content-Length)" = "$(stat -c %s "$work/snap.jpg")" ] ||
        fail "/$path: Content-Length is not the picture's length"
done
pass "/snapshot and /?action=snapshot: a whole 1280x720 JPEG, not to be cached"

code="$(curl -s -I -D "$work/h" -o "$work/head" -w '%{http_code}' "${url}snapshot")"
[ "$code" = 200 ] && [ "$(header "$work/h" Content-Type)" = image/jpeg ] &&
    [ -n "$(header "$work/h" Content-Length)" ] || fail "HEAD /snapshot answered $code"
for path in stream '?action=stream'; do
    code="$(curl -s -I -D "$work/h" -o /dev/null -w '%{http_code}' "$url$path")"
    [ "$code" = 200 ] || fail "HEAD /$path answered $code"
    header "$work/h" Content-Type | grep -q '^multipart/x-mixed-replace;boundary=' ||
        fail "HEAD /$path: $(header "$work/h" Content-Type)"
done
pass "HEAD of the snapshot and the stream: their headers, no body"

curl -s "${url}state" >"$work/state.json"
python3 - "$work/state.json" <<'PY' || fail "/state: $(cat "$work/state.json")"
import json, sys
state = json.load(open(sys.argv[1]))
assert state["camera"] == "Table Camera", state
assert (state["width"], state["height"]) == (1280, 720), state
assert state["running"] is True and state["problem"] is None, state
assert state["framesPerSecond"] > 10, state
assert state["clients"] == 0, state
PY
curl -s "$url" | grep -q '<img src="stream"' || fail "/ shows no stream"
pass "/state is JSON with the camera, its size and frame rate; / shows the stream"

# Everything else: 404 (nothing read from disk); other methods: 405 with the ones allowed.
for path in nothing index.html stream.mjpg '?action=other' 'snapshot/' '../../etc/passwd' \
    '%2e%2e/%2e%2e/etc/passwd' 'state/../../../etc/passwd'; do
    code="$(curl -s --path-as-is -o "$work/body" -w '%{http_code}' "$url$path")"
    [ "$code" = 404 ] || fail "/$path answered $code, not 404"
    ! grep -q root: "$work/body" || fail "/$path served a file"
done
for method in POST PUT DELETE OPTIONS PATCH; do
    code="$(curl -s -X "$method" -D "$work/h" -o /dev/null -w '%{http_code}' "${url}snapshot")"
    [ "$code" = 405 ] && [ "$(header "$work/h" Allow)" = "GET, HEAD" ] ||
        fail "$method /snapshot answered $code"
done
code="$(curl -s -r 0-9 -o "$work/ranged.jpg" -w '%{http_code}' "${url}snapshot")"
[ "$code" = 200 ] && identify "$work/ranged.jpg" >/dev/null || fail "a Range request got $code"
pass "404 for anything else, 405 for other methods, the whole picture for a Range"

## The stream, read and decoded by programs nobody here wrote.
ffmpeg -hide_banner -nostdin -v error -i "${url}stream" -frames:v 60 -f framecrc - \
    >"$work/frames" 2>"$work/ffmpeg.err" || fail "ffmpeg: $(cat "$work/ffmpeg.err")"
[ "$(grep -vc '^#' "$work/frames")" = 60 ] || fail "ffmpeg decoded $(grep -vc '^#' "$work/frames") frames"
[ ! -s "$work/ffmpeg.err" ] || fail "ffmpeg complained: $(cat "$work/ffmpeg.err")"
[ "$(sort -u <(grep -v '^#' "$work/frames" | cut -d, -f6) | wc -l)" -gt 20 ] ||
    fail "ffmpeg's frames do not move"
pass "ffmpeg decodes 60 moving frames of the stream without a complaint"
gst-launch-1.0 -q souphttpsrc "location=${url}stream" ! multipartdemux ! jpegdec ! \
    identity eos-after=60 error-after=-1 ! fakesink >"$work/gst.out" 2>&1 ||
    fail "souphttpsrc ! multipartdemux ! jpegdec: $(cat "$work/gst.out")"
pass "GStreamer's souphttpsrc ! multipartdemux ! jpegdec decodes 60 frames"

## A browser: the page's picture moves.
if command -v chromium >/dev/null; then
    shoot() {
        rm -rf "$work/browser"
        timeout 60 chromium --headless --no-sandbox --disable-gpu --disable-quic \
            --no-first-run --disable-background-networking --disable-component-update \
            --disable-sync --user-data-dir="$work/browser" --window-size=640,400 --timeout=2000 \
            --screenshot="$work/$1.png" "$url" >"$work/chromium.log" 2>&1 ||
            fail "chromium: $(tail -3 "$work/chromium.log")"
    }
    colour_at() { convert "$1" -crop 1x1+100+100 -format '%[fx:int(255*r)] %[fx:int(255*g)]' info:; }
    shoot first
    read -r red green <<<"$(colour_at "$work/first.png")"
    [ "$red" -gt 150 ] && [ "$green" -lt 90 ] || fail "the page shows no camera picture ($red $green)"
    # The test picture repeats every 30 frames: a second screenshot may catch the same frame, a
    # third will not.
    for attempt in 1 2 3; do
        shoot second
        differing="$(compare -metric AE "$work/first.png" "$work/second.png" null: 2>&1 || true)"
        [ "${differing%% *}" -le 100 ] || break
    done
    [ "${differing%% *}" -gt 100 ] || fail "the picture did not move between the screenshots"
    pass "chromium shows the moving picture on the page"
else
    echo "skipped: chromium is not installed (scripts/setup installs it)"
fi

## Misbehaving clients, and the descriptors they leave.
wait_until 20 "the camera to stop after the last client" running false
baseline="$(open_fds "$mjpeg_pid")"
python3 "$here/clients.py" hostile "$host" "$port" >"$work/hostile"
while read -r name expected; do
    got="$(sed -n "s/^$name //p" "$work/hostile")"
    case " $expected " in *" $got "*) ;; *) fail "$name: answered $got, not $expected" ;; esac
done <<'TABLE'
overlong-request-line 414 closed
overlong-headers 431 413 closed
traversal 404
encoded-traversal 404
traversal-after-route 404
bad-method 405
delete 405
post-with-body 405
range 200
garbage 400 closed
no-version 400 505 closed
pipelined-garbage 200
TABLE
pass "hostile requests: refused, nothing served from disk"
seconds="$(python3 "$here/clients.py" slow "$host" "$port")"
python3 -c "import sys; sys.exit(not 4 <= $seconds <= 8)" ||
    fail "a request sent one byte a second was dropped after $seconds s, not after 5 s"
pass "a request sent one byte a second is dropped after ${seconds} s"
[ "$(python3 "$here/clients.py" flood "$host" "$port" 1000)" = 1000 ] ||
    fail "1000 connections could not be opened one after the other"
curl -s -f -o /dev/null "${url}state" || fail "the server stopped answering after the flood"
# The connection threads end as their clients go; nothing is left behind.
fds_back() { [ "$(open_fds "$mjpeg_pid")" -le "$baseline" ]; }
wait_until 20 "the server's descriptors to come back to $baseline" fds_back
pass "1000 connections dropped mid-request: the server answers, descriptors back to $baseline"
# Beyond the limit, a client waits (in the system's queue) until one of the 64 goes.
[ "$(python3 "$here/clients.py" hold "$host" "$port" 70)" = waited ] ||
    fail "a request was answered while 70 connections were open (limit 64)"
curl -s -f -m 10 -o /dev/null "${url}state" || fail "no answer once the idle connections went"
pass "64 connections at most; a client beyond them is answered once they go"
for cause in "not served" "method" "longer than 5 s" "clients are connected already"; do
    [ "$(grep -c "$cause" "$work/mjpeg.err")" = 1 ] ||
        fail "\"$cause\" logged $(grep -c "$cause" "$work/mjpeg.err") times, not once"
done
pass "each kind of refusal is logged once"

## A slow reader skips frames; the others keep their rate.
python3 "$here/clients.py" stall "$host" "$port" 8 >"$work/stalled" &
stall_pid=$!
pids+=("$stall_pid")
ffmpeg -hide_banner -nostdin -v error -i "${url}stream" -frames:v 90 -f framecrc - \
    >"$work/frames" 2>/dev/null || fail "ffmpeg beside a slow reader"
# Each of the frames is another picture: the fast client is neither held up nor fed repeats.
distinct="$(grep -v '^#' "$work/frames" | cut -d, -f6 | sort -u | wc -l)"
[ "$distinct" -ge 30 ] || fail "beside a slow reader, ffmpeg saw only $distinct different frames"
wait "$stall_pid" || true
[ "$(cat "$work/stalled")" -le 10 ] || fail "the slow reader read $(cat "$work/stalled") bytes"
pass "beside a reader of one byte a second, another client decodes 90 frames as they come"
stop "$mjpeg_pid"

## The raw camera: each frame encoded for the stream.
serve yuyv 127.0.0.1:0 --camera "Raw Camera"
curl -s -o "$work/raw.jpg" "${url}snapshot"
[ "$(identify -format '%m %wx%h' "$work/raw.jpg")" = "JPEG 640x480" ] || fail "the raw camera's snapshot"
ffmpeg -hide_banner -nostdin -v error -i "${url}stream" -frames:v 60 -f framecrc - \
    >"$work/frames" 2>"$work/ffmpeg.err" || fail "ffmpeg: $(cat "$work/ffmpeg.err")"
[ "$(grep -vc '^#' "$work/frames")" = 60 ] || fail "ffmpeg decoded fewer than 60 raw frames"
pass "a raw camera: its snapshot and 60 frames of its stream, encoded"

## Faults: a camera in use by another program; a camera unplugged while a stream is watched.
wait_until 20 "the raw camera to stop" running false
# Another program holding the camera: GStreamer's own, with the fake camera preloaded for it.
LD_PRELOAD="$FAKECAM_PRELOAD" gst-launch-1.0 -q v4l2src "device=$FAKECAM_DIR/yuyv" ! fakesink \
    >/dev/null 2>&1 &
holder=$!
pids+=("$holder")
# The fake camera's right to stream is an flock on its lock file, as uvcvideo's is the driver's.
holder_has_it() { ! flock -n "$FAKECAM_DIR/yuyv.lock" true; }
# Its first run may have to fill the build's plugin registry (GStreamer loads every plugin to
# do that): a minute, under a sanitizer.
wait_until 60 "gst-launch-1.0 to hold the camera" holder_has_it
[ "$(curl -s -o "$work/busy" -w '%{http_code}' "${url}snapshot")" = 503 ] ||
    fail "a snapshot of the camera in use was not refused"
grep -q "in use by another program" "$work/busy" && grep -q "gst-launch" "$work/busy" ||
    fail "503 without the holder: $(cat "$work/busy")"
kill "$holder"
wait "$holder" 2>/dev/null || true
pass "a camera in use: 503 naming the program that holds it ($(cat "$work/busy" | head -c 60)...)"

curl -s -N -o "$work/watched" "${url}stream" &
watcher=$!
pids+=("$watcher")
size() { stat -c %s "$work/watched" 2>/dev/null || echo 0; }
grows_beyond() { [ "$(size)" -gt "$1" ]; }
wait_until 20 "the stream to flow" grows_beyond 200000
rm "$FAKECAM_DIR/yuyv"
unplug_reported() { [ "$(curl -s -o "$work/gone" -w '%{http_code}' "${url}snapshot")" = 503 ]; }
wait_until 20 "the unplug to be reported" unplug_reported
grep -q "not connected" "$work/gone" || fail "an unplugged camera's snapshot: $(cat "$work/gone")"
ln -s /dev/null "$FAKECAM_DIR/yuyv"
before="$(size)"
wait_until 30 "the stream to resume" grows_beyond $((before + 500000))
kill -0 "$watcher" || fail "the stream's connection ended while the camera was away"
kill "$watcher"
wait "$watcher" 2>/dev/null || true
pass "unplugged: 503 saying so, the stream's connection kept, frames again once it is back"
stop "$pid"

## Safe by default: the address, the password file, the password, TLS, the port taken.
status=0
"$app" --serve 0.0.0.0:0 --camera "Raw Camera" >"$work/open.out" 2>"$work/open.err" || status=$?
[ "$status" = 2 ] && grep -q "refusing to serve on 0.0.0.0" "$work/open.err" ||
    fail "serving every address without a password: status $status, $(cat "$work/open.err")"
printf 'octo:pr1nt3r:pass\n' >"$work/password"
chmod 640 "$work/password"
status=0
"$app" --serve 0.0.0.0:0 --serve-password-file "$work/password" --camera "Raw Camera" \
    >"$work/readable.out" 2>"$work/readable.err" || status=$?
[ "$status" = 1 ] && grep -q "chmod 600" "$work/readable.err" ||
    fail "a password file others can read: status $status, $(cat "$work/readable.err")"
pass "refused: another address without a password (status 2), a password file others read"

chmod 600 "$work/password"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" \
    -days 2 -subj /CN=localhost >/dev/null 2>&1
chmod 600 "$work/key.pem"
serve secured 0.0.0.0:0 --serve-password-file "$work/password" --serve-cert "$work/cert.pem" \
    --serve-key "$work/key.pem" --camera "Raw Camera"
local_url="https://127.0.0.1:$port/"
[ "$(curl -sk -o /dev/null -w '%{http_code}' -D "$work/h" "${local_url}state")" = 401 ] &&
    grep -qi '^WWW-Authenticate: Basic' "$work/h" || fail "no password: not asked for one"
started=$SECONDS
[ "$(curl -sk -u octo:wrong -o /dev/null -w '%{http_code}' "${local_url}state")" = 401 ] ||
    fail "a wrong password was let in"
[ "$((SECONDS - started))" -ge 1 ] || fail "a wrong password was answered at once"
[ "$(curl -sk -u octo:pr1nt3r:pass -o "$work/tls.jpg" -w '%{http_code}' "${local_url}snapshot")" = 200 ] &&
    identify "$work/tls.jpg" >/dev/null || fail "the right password over TLS got no picture"
[ "$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port/state")" != 200 ] ||
    fail "plain HTTP answered on the TLS port"
pass "HTTPS with a password: asked for, a wrong one slowed and refused, the right one served"

status=0
"$app" --serve "127.0.0.1:$port" --camera "Raw Camera" >"$work/taken.out" 2>"$work/taken.err" || status=$?
[ "$status" = 3 ] && [ "$(wc -l <"$work/taken.err")" = 1 ] && grep -q "in use" "$work/taken.err" ||
    fail "the port taken: status $status, $(cat "$work/taken.err")"
pass "the port taken: one line ($(cat "$work/taken.err")), status 3"

# Failed logins wait their turn, a second apart; a stop does not wait behind them: twelve in the
# queue, the server ends at once and their connections close unanswered.
queued=()
fds_before="$(open_fds "$pid")"
for _ in $(seq 12); do
    curl -sk -u octo:wrong -o /dev/null "${local_url}state" &
    queued+=($!)
    pids+=($!)
done
connected() { [ "$(open_fds "$pid")" -ge $((fds_before + 12)) ]; }
wait_until 10 "twelve clients with a wrong password to connect" connected
kill -TERM "$pid"
ended() { ! kill -0 "$pid" 2>/dev/null; }
wait_until 5 "the server to end with twelve failed logins queued (the last due in 12 s)" ended
wait "$pid" || fail "the server ended with status $? with failed logins queued"
for client in "${queued[@]}"; do wait "$client" 2>/dev/null || true; done
pass "a stop ends at once with failed logins queued"
echo "PASS"
