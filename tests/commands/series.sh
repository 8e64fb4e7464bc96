#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Stillframe developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# A series (`stillframe --every`) on a fake USB camera under the real v4l2src, its files read by
# ImageMagick's identify and exiftool:
#   names from a strftime pattern with folders made inside --into, an existing file never
#   replaced, each file a whole JPEG with its EXIF time; the exit statuses of a series that
#   cannot start; one running series through an unplug, a busy camera, its folder gone and a
#   full disk (a small tmpfs, when this machine lets the test mount one), each said on stderr
#   and survived, ended by SIGTERM with every file whole and nothing half-written left; a long
#   interval that stops the camera between shots and logs the settle time.
#
# Usage: series.sh <stillframe>, with the fake camera's environment (FAKECAM_TEST_ENVIRONMENT of
# tests/fakecam/CMakeLists.txt) set.
set -euo pipefail

app="$(realpath "$1")"
lib="$(realpath "$(dirname "$0")/../lib.sh")"
. "$lib"

work="$(mktemp -d "${TMPDIR:-/tmp}/series-XXXXXX")"
series_pid=""
mounted=""
cleanup() {
    if [ -n "$series_pid" ] && kill -0 "$series_pid" 2>/dev/null; then
        kill -KILL "$series_pid" 2>/dev/null || true
        wait "$series_pid" 2>/dev/null || true
    fi
    [ -z "$mounted" ] || umount "$mounted" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [ ! -s "$work/log" ] || { echo "--- the running series' log:" >&2; tail -40 "$work/log" >&2; }
    exit 1
}

# The fake camera, and a home with no desktop.
fake_camera_environment "$work"
app="$(program_with_fake_camera "$app" "$work/stillframe")"
unset JOURNAL_STREAM DISPLAY WAYLAND_DISPLAY
conf='card=USB Camera\nbus=usb-0000:00:14.0-2\nformats=YUYV:640x480@30\n'
printf "$conf" >"$FAKECAM_DIR/cam.conf"
ln -s /dev/null "$FAKECAM_DIR/cam"

whole_jpeg() {
    [ "$(identify -format '%m %w %h' "$1" 2>/dev/null)" = "JPEG 640 480" ] ||
        fail "$1 is no whole 640 x 480 JPEG"
    # identify reads a cut-off JPEG with a warning on stderr: a whole file gives none.
    [ -z "$(identify -verbose "$1" 2>&1 >/dev/null)" ] || fail "$1 is damaged"
}

run_series() {
    status=0
    "$app" --camera "USB Camera" "$@" >"$work/out" 2>"$work/err" || status=$?
}

# --- Names, folders, EXIF time, nothing replaced.
pictures="$work/pictures"
mkdir "$pictures"
echo "the user's own file" >"$pictures/fixed.jpg"
run_series --every 0.2 --count 3 --into "$pictures" --name fixed.jpg
[ "$status" -eq 0 ] || fail "the series ended with $status: $(cat "$work/err")"
[ "$(cat "$work/out")" = "$(printf '%s\n' "$pictures/fixed-2.jpg" "$pictures/fixed-3.jpg" \
    "$pictures/fixed-4.jpg")" ] || fail "a taken name gave '$(cat "$work/out")'"
[ "$(cat "$pictures/fixed.jpg")" = "the user's own file" ] || fail "fixed.jpg was replaced"
for n in 2 3 4; do whole_jpeg "$pictures/fixed-$n.jpg"; done
echo "an existing file is kept; the series wrote fixed-2, -3, -4"

run_series --every 1 --count 2 --into "$pictures" --name 'garden/%Y/%m/%d/shot-%H%M%S.jpg'
[ "$status" -eq 0 ] || fail "the patterned series ended with $status: $(cat "$work/err")"
[ "$(wc -l <"$work/out")" -eq 2 ] || fail "the patterned series printed '$(cat "$work/out")'"
while read -r file; do
    [[ "$file" =~ ^$pictures/garden/([0-9]{4})/([0-9]{2})/([0-9]{2})/shot-([0-9]{6})\.jpg$ ]] ||
        fail "$file does not follow the pattern"
    whole_jpeg "$file"
    # The EXIF time is the moment taken; the name is the shot's time on the clock, a whole
    # second here, at most half a second before it.
    taken="$(exiftool -s3 -d '%Y %m %d %H%M%S' -DateTimeOriginal "$file")"
    [ -n "$taken" ] || fail "$file has no EXIF time"
    [ "${taken:0:10}" = "${BASH_REMATCH[1]} ${BASH_REMATCH[2]} ${BASH_REMATCH[3]}" ] ||
        fail "$file was taken on $taken"
    [ "${taken:11:6}" = "${BASH_REMATCH[4]}" ] || fail "$file: EXIF time $taken, name's ${BASH_REMATCH[4]}"
done <"$work/out"
[ -z "$(find "$pictures" -name '.*')" ] || fail "hidden files were left: $(find "$pictures" -name '.*')"
echo "names from the pattern in folders made as needed, each with its EXIF time"

# --for ends the series as asked, on the wall clock: status 0, the shots of its time.
run_series --every 0.2 --for 1.5 --into "$pictures" --name 'for-%H%M%S.jpg'
[ "$status" -eq 0 ] || fail "--for ended with $status: $(cat "$work/err")"
# A slow machine (a sanitizer build) skips late shots: at least two, never more than its time.
[ "$(wc -l <"$work/out")" -ge 2 ] && [ "$(wc -l <"$work/out")" -le 8 ] ||
    fail "--every 0.2 --for 1.5 wrote $(wc -l <"$work/out") pictures"
echo "--for 1.5 ended the series after $(wc -l <"$work/out") pictures"

# --- A series that cannot start says why and ends with its own status.
check_status() {
    local want="$1" what="$2"
    shift 2
    run_series "$@"
    [ "$status" -eq "$want" ] || fail "$what ended with $status, not $want: $(cat "$work/err")"
    [ "$(grep -vc "^Try 'stillframe --help'" "$work/err")" -eq 1 ] ||
        fail "$what said more than a line: $(cat "$work/err")"
    echo "$what: status $status, $(head -n 1 "$work/err")"
}
check_status 3 "a missing folder" --every 0.2 --into "$work/not-there"
check_status 1 "an unplugged camera" --every 0.2 --into "$pictures" --camera "Nope"
check_status 4 "a window no shot meets" --every 1d --between 06:00-07:00 --into "$pictures"
check_status 2 "a name leaving the folder" --every 1 --into "$pictures" --name '../x.jpg'
[ ! -e "$work/not-there" ] || fail "the missing folder was made"

# --- One series through its faults.
faults="$work/faults"
mkdir "$faults"
"$app" --camera "USB Camera" --every 0.2 --into "$faults" --name 'f-%H%M%S-%s.jpg' \
    >"$work/series.out" 2>"$work/log" &
series_pid=$!
written() { [ "$(wc -l <"$work/series.out")" -ge "$1" ]; }
log_says() { grep -q -- "$1" "$work/log"; }
more_written() { written $(($(wc -l <"$work/series.out") + $1)); }
wait_until 20 "two pictures" written 2

rm "$FAKECAM_DIR/cam"
wait_until 10 "the unplug to be logged" log_says 'the camera "USB Camera" went'
# Plugged in again, but another program holds it: tried again at each shot and said so.
printf "${conf}fail=busy_sfmt\n" >"$FAKECAM_DIR/cam.conf"
ln -s /dev/null "$FAKECAM_DIR/cam"
wait_until 10 "the busy camera to be logged" log_says 'is busy; tried again at the next shot'
printf "$conf" >"$FAKECAM_DIR/cam.conf"
wait_until 10 "the camera's return to be logged" log_says 'is back after'
grep -q 'missed while it was away' "$work/log" || fail "the return does not say what was missed"
before="$(wc -l <"$work/series.out")"
wait_until 10 "pictures after the return" written $((before + 2))
echo "unplugged, busy and back: $(grep -c . "$work/series.out") pictures so far"

# The folder removed with what was in it, then made again by the user.
mv "$faults" "$work/removed" && rm -rf "$work/removed"
wait_until 10 "the missing folder to be logged" log_says 'shot skipped, nothing written'
mkdir "$faults"
before="$(wc -l <"$work/series.out")"
returned_at="$before"
wait_until 10 "pictures after the folder came back" written $((before + 2))
echo "the folder gone: shots skipped, then written again"

# A full disk, on a small tmpfs when this machine lets the test mount one.
small="$work/small"
mkdir "$small"
if mount -t tmpfs -o size=2m tmpfs "$small" 2>/dev/null; then
    mounted="$small"
    kill -TERM "$series_pid"
    wait "$series_pid" || fail "the series ended with $? on SIGTERM"
    series_pid=""
    cat "$work/series.out" >>"$work/all.out"
    cat "$work/log" >>"$work/all.log"
    # No floor: the writes themselves fail.
    "$app" --camera "USB Camera" --every 0.2 --into "$small" --min-free 0 \
        >"$work/series.out" 2>"$work/log" &
    series_pid=$!
    wait_until 20 "a picture on the small disk" written 1
    dd if=/dev/zero of="$small/filler" bs=64k 2>/dev/null || true
    wait_until 10 "the full disk to be logged" log_says 'the disk is full'
    rm "$small/filler"
    before="$(wc -l <"$work/series.out")"
    wait_until 10 "pictures after space came back" written $((before + 2))
    [ -z "$(find "$small" -name '.*')" ] || fail "the full disk left $(find "$small" -name '.*')"
    echo "the disk full: shots skipped, nothing half-written, then written again"
    # A floor of 1 MiB on the 2 MiB disk: below it the series pauses, and resumes once space
    # returns.
    kill -TERM "$series_pid"
    wait "$series_pid" || fail "the series ended with $? on SIGTERM"
    series_pid=""
    cat "$work/series.out" >>"$work/all.out"
    cat "$work/log" >>"$work/all.log"
    dd if=/dev/zero of="$small/filler" bs=64k count=20 2>/dev/null
    "$app" --camera "USB Camera" --every 0.2 --into "$small" --min-free 1MiB \
        >"$work/series.out" 2>"$work/log" &
    series_pid=$!
    wait_until 10 "the pause to be logged" log_says 'paused: .* below the floor of 1.0 MiB'
    [ ! -s "$work/series.out" ] || fail "the series wrote below its floor: $(cat "$work/series.out")"
    rm "$small/filler"
    wait_until 10 "the series to resume" log_says 'resumed: '
    wait_until 10 "pictures after the pause" written 1
    echo "below the floor: paused, then resumed"
else
    echo "skipped the full disk: this machine does not let the test mount a tmpfs"
fi

kill -TERM "$series_pid"
series_status=0
wait "$series_pid" || series_status=$?
series_pid=""
[ "$series_status" -eq 0 ] || fail "the series ended with $series_status on SIGTERM"
log_says 'stopped by SIGTERM' || fail "the end is not logged: $(cat "$work/log")"
cat "$work/series.out" >>"$work/all.out"
cat "$work/log" >>"$work/all.log"
# Every picture printed is whole; those printed before the folder was removed went with it.
line=0
while read -r file; do
    line=$((line + 1))
    if [ -e "$file" ]; then
        whole_jpeg "$file"
    elif [ "$line" -gt "$returned_at" ]; then
        fail "$file was printed after the folder came back but is not there"
    fi
done <"$work/all.out"
[ -z "$(find "$faults" "$small" -name '.*')" ] ||
    fail "hidden files were left: $(find "$faults" "$small" -name '.*')"
stray="$(find "$faults" "$small" -type f ! -name filler | grep -vxFf "$work/all.out" || true)"
[ -z "$stray" ] || fail "the folders hold files the series did not print: $stray"
echo "ended on SIGTERM: $(wc -l <"$work/all.out") whole pictures; the log:"
sed 's/^/    /' "$work/all.log"

# --- Retention deletes only what the series wrote: not a file of the same pattern it did not
# write, not a link named like its pictures, not a look-alike name, not another user's file,
# even when the series' record is made to name them.
keep="$work/keep"
outside="$work/outside"
mkdir "$keep" "$outside"
echo "precious" >"$outside/precious.jpg"
pattern='k-%Y%m%d-%H%M%S.jpg'
run_series --every 0.2 --count 1 --into "$keep" --name "$pattern" --keep 100
[ "$status" -eq 0 ] || fail "the first kept series ended with $status: $(cat "$work/err")"
record="$(find "$keep" -maxdepth 1 -name '.stillframe-series-*.record')"
[ -f "$record" ] || fail "the series left no record of its pictures"
echo "the user's" >"$keep/k-20000101-000000.jpg"
ln -s "$outside/precious.jpg" "$keep/k-20000101-000001.jpg"
echo "look-alike" >"$keep/k-20000101-000002.jpg.bak"
echo "look-alike" >"$keep/K-20000101-000003.jpg"
echo "another user's" >"$keep/k-20000101-000004.jpg"
chown 65534:65534 "$keep/k-20000101-000004.jpg" 2>/dev/null || echo "(chown refused: the other owner is this user)"
echo "replaced" >"$keep/k-20000101-000005.jpg"
forge() { # written device inode owner bytes path
    echo "$1 $2 $3 $4 $5 $6" >>"$record"
}
stat_of() { stat -c '%d %i' "$1"; }
# The oldest lines of all, so the keep rules reach them first.
forge 1 $(stat -L -c '%d %i' "$outside/precious.jpg") 0 9 "k-20000101-000001.jpg"
forge 1 $(stat -c '%d %i' "$keep/k-20000101-000001.jpg") 0 9 "k-20000101-000001.jpg"
forge 1 $(stat_of "$keep/k-20000101-000002.jpg.bak") 0 9 "k-20000101-000002.jpg.bak"
forge 1 $(stat_of "$keep/K-20000101-000003.jpg") 0 9 "K-20000101-000003.jpg"
forge 1 $(stat_of "$keep/k-20000101-000004.jpg") 0 9 "k-20000101-000004.jpg"
forge 1 $(stat_of "$keep/k-20000101-000005.jpg" | awk '{print $1, $2 + 1}') 0 9 "k-20000101-000005.jpg"
forge 1 $(stat_of "$outside/precious.jpg") 0 9 "../outside/precious.jpg"
run_series --every 0.2 --count 5 --into "$keep" --name "$pattern" --keep 2
[ "$status" -eq 0 ] || fail "the kept series ended with $status: $(cat "$work/err")"
[ "$(cat "$outside/precious.jpg")" = "precious" ] || fail "the file outside was touched"
[ -L "$keep/k-20000101-000001.jpg" ] || fail "the link was deleted"
for planted in k-20000101-000000.jpg k-20000101-000002.jpg.bak K-20000101-000003.jpg \
    k-20000101-000004.jpg k-20000101-000005.jpg; do
    [ -f "$keep/$planted" ] || fail "$planted, which the series did not write, was deleted"
done
own="$(find "$keep" -maxdepth 1 -name 'k-2*.jpg' ! -name 'k-2000*' | sort)"
[ "$(wc -l <<<"$own")" -eq 2 ] || fail "--keep 2 left: $own"
[ "$own" = "$(tail -n 2 "$work/out" | sort)" ] || fail "--keep 2 kept $own, not the newest two"
echo "--keep 2 kept the newest two of its own and deleted nothing it did not write; said:"
sed 's/^/    /' "$work/err"

# --- After each picture: --exec runs a program with the path as its one argument, no shell
# (a name made of shell words stays a name), never delaying a shot; and a D-Bus signal on the
# session bus when there is one.
hooked="$work/hooked"
mkdir "$hooked"
# Each run of the program lasts until the series has printed all four pictures (for at most 10 s,
# then it ends with 8): had a shot waited for the program, the first run would never see them.
cat >"$work/hook" <<'HOOK'
#!/bin/bash
[ "$#" -eq 1 ] || { echo "hook got $# arguments" >&2; exit 9; }
work="${1%/*}/.."
identify -format '%m\n' "$1" >>"$work/hook.log" 2>&1
deadline=$((SECONDS + 10))
until [ "$(wc -l <"$work/out")" -ge 4 ]; do
    [ "$SECONDS" -lt "$deadline" ] || exit 8
    sleep 0.05
done
exit 3
HOOK
chmod +x "$work/hook"
run_series --every 0.2 --count 4 --into "$hooked" --name 'a b;$(touch pwned) %S.jpg' --exec "$work/hook"
[ "$status" -eq 0 ] || fail "the series with --exec ended with $status: $(cat "$work/err")"
[ "$(wc -l <"$work/out")" -eq 4 ] || fail "--exec: the series printed $(cat "$work/out")"
[ ! -e pwned ] && [ ! -e "$hooked/pwned" ] || fail "a shell ran the name"
[ "$(grep -c 'ended with 3 after' "$work/err")" -eq 4 ] ||
    fail "the program's runs are not logged: $(cat "$work/err")"
[ "$(grep -c '^JPEG$' "$work/hook.log")" -eq 4 ] || fail "the program saw: $(cat "$work/hook.log")"
echo "--exec ran the program once per picture, each given a whole JPEG; logged:"
grep 'ended with' "$work/err" | head -n 1 | sed 's/^/    /'

if command -v dbus-run-session >/dev/null && command -v dbus-monitor >/dev/null; then
    cat >"$work/bus-run" <<'BUS'
#!/bin/bash
set -eu
. "$3"
dbus-monitor --session "type='signal',interface='io.github.stillframe.Series'" >"$1/monitor" 2>&1 &
monitor=$!
trap 'kill "$monitor" 2>/dev/null || true' EXIT
listening() { grep -q 'NameAcquired' "$1/monitor" 2>/dev/null; }
signalled_twice() { [ "$(grep -c 'member=PictureWritten' "$1/monitor")" -ge 2 ]; }
wait_until 5 "dbus-monitor to listen" listening "$1"
"$2" --camera "USB Camera" --every 0.2 --count 2 --into "$1/hooked" >"$1/bus.out" 2>"$1/bus.err"
wait_until 5 "two PictureWritten signals" signalled_twice "$1"
BUS
    chmod +x "$work/bus-run"
    (unset XDG_RUNTIME_DIR; dbus-run-session -- "$work/bus-run" "$work" "$app" "$lib") ||
        fail "the run on a session bus failed: $(cat "$work/bus.err" 2>/dev/null)"
    while read -r file; do
        grep -qF "string \"$file\"" "$work/monitor" || fail "no signal for $file: $(cat "$work/monitor")"
    done <"$work/bus.out"
    echo "each picture was signalled on the session bus (PictureWritten)"
else
    echo "skipped the D-Bus signal: dbus-run-session or dbus-monitor is not installed"
fi

# --- A long interval: the camera is stopped between shots and each shot waits for the settled
# picture. The fake holds its node open in every process that has the camera open. This camera
# starts with 45 black frames (1.5 s): the series starts it that much ahead of the shot's time, so
# the picture is still taken on the clock, the EXIF time the second its name gives.
printf "${conf}black_frames=45\n" >"$FAKECAM_DIR/cam.conf"
"$app" --camera "USB Camera" --every 30 --into "$pictures" --name 'clock-%H%M%S.jpg' \
    >"$work/series.out" 2>"$work/log" &
series_pid=$!
holds_camera() { ls -l "/proc/$series_pid/fd" 2>/dev/null | grep -q -- "$FAKECAM_DIR/cam\$"; }
lets_camera_go() { ! holds_camera; }
wait_until 40 "the first picture of --every 30" written 1
log_says 'the picture settled .* after the start' || fail "no settle time logged: $(cat "$work/log")"
wait_until 5 "the camera to be stopped after the shot" lets_camera_go
kill -TERM "$series_pid"
wait "$series_pid" || fail "the --every 30 series ended with $?"
series_pid=""
printf "$conf" >"$FAKECAM_DIR/cam.conf"
first="$(head -n 1 "$work/series.out")"
whole_jpeg "$first"
[[ "$first" =~ clock-([0-9]{6})\.jpg$ ]] || fail "$first does not follow the pattern"
taken="$(exiftool -s3 -d '%H%M%S' -DateTimeOriginal "$first")"
[ "$taken" = "${BASH_REMATCH[1]}" ] ||
    fail "a camera slow to settle was taken at $taken, its shot's time is ${BASH_REMATCH[1]}"
echo "--every 30 stopped the camera after its shot, taken on the clock ($taken):" \
    "$(grep settled "$work/log")"
echo "PASS"
