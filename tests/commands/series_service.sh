#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Stillframe developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The series as a systemd user service: the unit template passes `systemd-analyze verify`, and
# the series it starts, given its options in a file and run with systemd's notify socket and
# watchdog (a listener of the test's own), says READY, pings the watchdog, reports its
# pictures in STATUS, says STOPPING at the end, and writes its log lines with no time stamp of
# its own when the journal takes them (JOURNAL_STREAM).
#
# Usage: series_service.sh <stillframe> <unit file>, with the fake camera's environment set.
# Exits 77 (skipped) when systemd-analyze is missing.
set -euo pipefail

app="$(realpath "$1")"
unit="$(realpath "$2")"
. "$(dirname "$0")/../lib.sh"
command -v systemd-analyze >/dev/null || { echo "skipped: systemd-analyze is not installed"; exit 77; }

work="$(mktemp -d "${TMPDIR:-/tmp}/series-service-XXXXXX")"
listener=""
cleanup() {
    [ -z "$listener" ] || kill "$listener" 2>/dev/null || true
    [ -z "$listener" ] || wait "$listener" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [ ! -s "$work/messages" ] || { echo "--- told systemd:" >&2; cat "$work/messages" >&2; }
    exit 1
}

# The unit as installed, an instance of it, with this build's program in the place of
# /usr/bin/stillframe (verify checks that the program is there).
mkdir "$work/units"
sed "s|/usr/bin/stillframe|$app|" "$unit" >"$work/units/stillframe-series@garden.service"
SYSTEMD_LOG_LEVEL=notice systemd-analyze verify --man=no \
    "$work/units/stillframe-series@garden.service" >"$work/verify" 2>&1 ||
    fail "systemd-analyze verify: $(cat "$work/verify")"
[ ! -s "$work/verify" ] || fail "systemd-analyze verify said: $(cat "$work/verify")"
echo "systemd-analyze verify passes the unit"

# A camera, and the series' options file as a user writes it.
fake_camera_environment "$work"
app="$(program_with_fake_camera "$app" "$work/stillframe")"
mkdir "$work/pictures"
fake_camera cam 'card=USB Camera' 'formats=YUYV:640x480@30'
cat >"$work/garden.conf" <<CONF
# The garden, for the test: three pictures, fast.
camera = USB Camera
every = 0.3
count = 3
into = $work/pictures
name = garden-%H%M%S.jpg
CONF

# systemd's side of the notify protocol: a datagram socket whose messages are written down.
python3 - "$work/notify" "$work/messages" <<'PY' &
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
s.bind(sys.argv[1])
s.settimeout(60)
with open(sys.argv[2], "a", buffering=1) as out:
    while True:
        try:
            data = s.recv(4096)
        except socket.timeout:
            break
        out.write(data.decode().replace("\n", "|") + "\n")
PY
listener=$!
wait_until 5 "the test's notify socket" test -S "$work/notify"

status=0
NOTIFY_SOCKET="$work/notify" WATCHDOG_USEC=200000 JOURNAL_STREAM=8:12345 \
    "$app" --options-file "$work/garden.conf" --keep 2 >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 0 ] || fail "the series ended with $status: $(cat "$work/err")"
[ "$(wc -l <"$work/out")" -eq 3 ] || fail "the series printed '$(cat "$work/out")'"
[ "$(find "$work/pictures" -name 'garden-*.jpg' | wc -l)" -eq 2 ] ||
    fail "the options file and --keep 2 on the line did not both apply"

has_message() { grep -q -- "$1" "$work/messages"; }
wait_until 5 "the series to say STOPPING" has_message 'STOPPING=1'
has_message '^READY=1|STATUS=every 300ms from "USB Camera"' || fail "no READY: $(cat "$work/messages")"
has_message '^STATUS=3 pictures written, the last' || fail "no STATUS: $(cat "$work/messages")"
has_message '^WATCHDOG=1' || fail "the watchdog was never pinged: $(cat "$work/messages")"
has_message '^STOPPING=1' || fail "no STOPPING: $(cat "$work/messages")"
echo "the series told systemd: $(cut -d'|' -f1 "$work/messages" | sort | uniq -c | tr -s ' \n' ' ')"

# Under the journal, a log line has no time stamp of its own.
NOTIFY_SOCKET= JOURNAL_STREAM=8:12345 "$app" --options-file "$work/garden.conf" \
    --into "$work/not-there" >/dev/null 2>"$work/err" || true
grep -qx 'stillframe: no picture can be written: .*' "$work/err" ||
    fail "under the journal the line is: $(cat "$work/err")"
# An options file with a line that is no option is refused as a mistake on the command line.
echo "every 10min" >"$work/bad.conf"
status=0
"$app" --options-file "$work/bad.conf" 2>"$work/err" || status=$?
[ "$status" -eq 2 ] || fail "a bad options file ended with $status: $(cat "$work/err")"
echo "PASS"
