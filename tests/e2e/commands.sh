#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Stillframe developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# End to end: the command line, on a virtual X server with a session bus of the test's own.
# Without a window, `--snap` starts the camera remembered in Settings.txt unseen and writes its
# picture, `--list` prints the cameras, a series (`--every`) writes each file whole and ends
# cleanly on SIGTERM, and mistakes are one line on stderr with a non-zero status. With the window
# running, `--snap` asks that window, which shows the snapshot in its pane, and a second start
# brings the window to the front instead of opening another.
#
# Usage: commands.sh <stillframe>
# Exits 77 (skipped) when Xvfb, xdotool, ImageMagick, D-Bus, at-spi2-core or Python's AT-SPI
# bindings are missing.
set -euo pipefail

app="$(realpath "$1")"

source "$(dirname "$0")/lib.sh"
e2e_require_tools
e2e_start

# A runtime folder as a desktop session has one (Qt warns on stderr without it).
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

printf '#FALSE#\r\n0\r\n"Test Pattern Camera"\r\n' >"$work/Settings.txt"
cp "$work/Settings.txt" "$work/Settings.expected"

# Runs the program with `arguments` in $work; its stdout in $out, stderr in $err, status in $status.
command_run() {
    status=0
    (cd "$work" && exec "$app" "$@") >"$work/out" 2>"$work/err" || status=$?
    out="$(cat "$work/out")" err="$(cat "$work/err")"
}

# A JPEG of the camera's picture, decoded by ImageMagick: 640 x 480, quality 70, the bars.
jpeg_shows_bars() {
    saved_jpeg_is_right "$1"
    /usr/bin/convert "$1" -resize 320x "$work/decoded.png"
    image_shows_bars "$work/decoded.png" "$(basename "$1")"
}

# No window: the remembered camera, to the file named.
command_run --snap one.jpg
[ "$status" -eq 0 ] || fail "--snap one.jpg ended with $status: $err"
[ "$out" = "$work/one.jpg" ] || fail "--snap one.jpg printed '$out'"
jpeg_shows_bars "$work/one.jpg"

# The cameras, as the add dialog names them.
command_run --list
[ "$status" -eq 0 ] || fail "--list ended with $status: $err"
grep -qx "Test Pattern Camera" <<<"$out" || fail "--list printed '$out'"
echo "--list names the test camera"

# Mistakes: one line on stderr, a non-zero status, no file.
for arguments in "--snap --camera Nope" "--snap $work/missing/x.jpg" "--every 0" "--frobnicate"; do
    read -r -a words <<<"$arguments"
    command_run "${words[@]}"
    [ "$status" -ne 0 ] || fail "$arguments succeeded"
    [ -n "$err" ] || fail "$arguments said nothing on stderr"
    # A command line that does not fit adds where to read how it goes.
    [[ "$(head -n 1 "$work/err")" == "stillframe: "* ]] || fail "$arguments said: $err"
    [ "$(grep -vc "^Try 'stillframe --help'" "$work/err")" -eq 1 ] ||
        fail "$arguments said more than a line: $err"
    echo "$arguments: status $status, '$(head -n 1 "$work/err")'"
done
[ ! -e "$work/missing" ] || fail "a folder was made for a file that could not be written"

# A series of three, each under the next free name in the save folder (the home folder, which
# has no Pictures folder).
command_run --every 0.2 --count 3
[ "$status" -eq 0 ] || fail "the series ended with $status: $err"
[ "$out" = "$(printf '%s\n' "$home/capture.jpg" "$home/capture2.jpg" "$home/capture3.jpg")" ] ||
    fail "the series printed '$out'"
for file in capture.jpg capture2.jpg capture3.jpg; do saved_jpeg_is_right "$home/$file"; done

# A series without a count ends on SIGTERM between two snapshots, with every file whole.
rm -f "$home"/capture*.jpg
(cd "$work" && exec "$app" --every 0.1) >"$work/series.out" 2>"$work/series.err" &
series_pid=$!
series_has() { [ "$(wc -l <"$work/series.out")" -ge "$1" ]; }
wait_until 10 "the series to write two snapshots" series_has 2
kill -TERM "$series_pid"
series_status=0
wait "$series_pid" || series_status=$?
[ "$series_status" -eq 0 ] || fail "the series ended with $series_status on SIGTERM"
while read -r file; do saved_jpeg_is_right "$file"; done <"$work/series.out"
leftovers="$(find "$home" -maxdepth 1 -type f ! -name '*.jpg')"
[ -z "$leftovers" ] || fail "the series left $leftovers"
echo "the series ended cleanly on SIGTERM after $(wc -l <"$work/series.out") snapshots"

# With the window running, --snap asks it: the snapshot shows in the window's pane too.
start_program
wait_for_bars preview live "camera remembered"
command_run --snap two.jpg
[ "$status" -eq 0 ] || fail "--snap with the window ended with $status: $err"
[ "$out" = "$work/two.jpg" ] || fail "--snap with the window printed '$out'"
jpeg_shows_bars "$work/two.jpg"
wait_for_bars snapshot command "--snap through the window"

# A second start brings the running window to the front and ends, opening no window of its own.
(cd "$work" && exec "$app") >"$work/second.log" 2>&1 &
second_pid=$!
wait_until 10 "the second start to end" program_ended "$second_pid"
second_status=0
wait "$second_pid" || second_status=$?
[ "$second_status" -eq 0 ] || fail "the second start ended with $second_status"
ui expect-windows 1
echo "a second start ended and left the one window"

close_program
cmp -s "$work/Settings.txt" "$work/Settings.expected" || fail "Settings.txt changed"
echo "PASS: --snap with and without the window, --list, a series, errors, one window"
