#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Stillframe developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# `--film`: a folder's JPEG pictures become a WebM film, read back by FFmpeg's ffprobe and
# decoder: the frames in the order the pictures were taken (EXIF DateTimeOriginal, written by
# exiftool, before the files' times), at the first picture's size with a picture of another
# shape scaled in between borders, as many frames as whole pictures at the asked rate; damaged
# pictures are left out and named; an existing film is never replaced; a folder with nothing to
# show, and a film stopped by SIGTERM, leave no file behind.
#
# Usage: film.sh <stillframe>
set -euo pipefail

app="$(realpath "$1")"
. "$(dirname "$0")/../lib.sh"
work="$(mktemp -d "${TMPDIR:-/tmp}/film-XXXXXX")"
home=""
pid=""
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
    rm -rf "$work" "$home"
}
trap cleanup EXIT
for tool in /usr/bin/convert /usr/bin/exiftool /usr/bin/ffprobe /usr/bin/ffmpeg; do
    [ -x "$tool" ] || { echo "SKIP: $tool is missing"; exit 77; }
done
# A home of its own (GStreamer keeps its registry there), outside the folder the test watches.
home="$(mktemp -d "${TMPDIR:-/tmp}/film-home-XXXXXX")"
export HOME="$home" XDG_RUNTIME_DIR="$home/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

run() {
    status=0
    (cd "$work" && exec "$app" "$@") >"$work/out" 2>"$work/err" || status=$?
    out="$(cat "$work/out")" err="$(cat "$work/err")"
}
# What ffprobe reads of the film's video: "width height frames".
probe() {
    /usr/bin/ffprobe -v error -count_frames -select_streams v:0 \
        -show_entries stream=codec_name,width,height,nb_read_frames -of csv=p=0 "$1"
}
# The colour of each frame at WxH+X+Y, averaged, as "R G B" lines (0..255).
frame_colours() {
    /usr/bin/ffmpeg -v error -i "$1" -vf "crop=$2,scale=1:1" -f rawvideo -pix_fmt rgb24 - |
        od -An -v -tu1 -w3
}
# Whether the colour "R G B" is the named one within JPEG's and VP8's tolerance.
is_colour() {
    local r g b
    read -r r g b <<<"$1"
    case "$2" in
        red) [ "$r" -gt 180 ] && [ "$g" -lt 70 ] && [ "$b" -lt 70 ] ;;
        green) [ "$r" -lt 70 ] && [ "$g" -gt 100 ] && [ "$b" -lt 70 ] ;;
        blue) [ "$r" -lt 70 ] && [ "$g" -lt 70 ] && [ "$b" -gt 180 ] ;;
        white) [ "$r" -gt 200 ] && [ "$g" -gt 200 ] && [ "$b" -gt 200 ] ;;
        black) [ "$r" -lt 40 ] && [ "$g" -lt 40 ] && [ "$b" -lt 40 ] ;;
    esac
}

# 1. Four whole pictures, named against their order; two damaged ones; files the film ignores.
pictures="$work/pictures"
mkdir -p "$pictures/sub"
/usr/bin/convert -size 320x240 xc:'#e02020' "$pictures/b-red.jpg"
/usr/bin/convert -size 320x240 xc:'#20a020' "$pictures/a-green.jpg"
/usr/bin/convert -size 320x240 xc:'#2020e0' "$pictures/c-blue.JPEG"
/usr/bin/convert -size 640x240 xc:white "$pictures/d-wide.jpg"
head -c 300 "$pictures/b-red.jpg" >"$pictures/e-cut.jpg"
echo "not a picture" >"$pictures/f-notes.jpg"
/usr/bin/convert -size 320x240 xc:black "$pictures/g-other.png"
cp "$pictures/b-red.jpg" "$pictures/sub/h-inside.jpg"
# The blue picture's file is the oldest, but its EXIF says it was taken third.
/usr/bin/exiftool -q -overwrite_original -DateTimeOriginal='2026:01:02 10:00:03' \
    "$pictures/c-blue.JPEG"
touch -d '2026-01-02 10:00:00' "$pictures/c-blue.JPEG"
touch -d '2026-01-02 10:00:01' "$pictures/b-red.jpg"
touch -d '2026-01-02 10:00:02' "$pictures/a-green.jpg"
touch -d '2026-01-02 10:00:04' "$pictures/d-wide.jpg"
touch -d '2026-01-02 10:00:05' "$pictures/e-cut.jpg" "$pictures/f-notes.jpg"

run --film pictures film.webm --fps 4
[ "$status" -eq 0 ] || fail "--film ended with $status: $err"
[ "$out" = "$work/film.webm" ] || fail "--film printed '$out'"
grep -q "left out pictures/e-cut.jpg: the picture.s data is cut short" <<<"$err" || fail "the cut picture was not named: $err"
grep -q "left out pictures/f-notes.jpg: Not a JPEG file" <<<"$err" || fail "the text file was not named: $err"
grep -q "2 of 6 pictures were left out" <<<"$err" || fail "no count of what was left out: $err"
[ "$(grep -c . <<<"$err")" -eq 3 ] || fail "--film printed more on stderr: $err"
grep -q $'\r' "$work/err" && fail "a progress line was printed on a stderr that is no terminal"
[ "$(probe "$work/film.webm")" = "vp8,320,240,4" ] ||
    fail "ffprobe reads '$(probe "$work/film.webm")', not 4 VP8 frames of 320 x 240"
duration="$(/usr/bin/ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/film.webm")"
awk "BEGIN { exit !($duration > 0.95 && $duration < 1.05) }" ||
    fail "4 frames at 4 per second last $duration s"
mapfile -t centre < <(frame_colours "$work/film.webm" 16:16:152:112)
mapfile -t top < <(frame_colours "$work/film.webm" 16:16:152:8)
expected=(red green blue white)
for i in 0 1 2 3; do
    is_colour "${centre[$i]}" "${expected[$i]}" ||
        fail "frame $((i + 1)) is '${centre[$i]}', not ${expected[$i]}"
done
# The wide picture is scaled to 320 x 120, between black borders.
is_colour "${top[3]}" black || fail "the wide picture's frame has no border at the top: ${top[3]}"
echo "film.webm: ${expected[*]}, 320 x 240, $duration s; the damaged pictures named"

# On a terminal (util-linux's script gives the program one), a progress line counts the pictures
# in place and ends before the film's path.
mkdir "$work/few"
cp "$pictures/a-green.jpg" "$pictures/b-red.jpg" "$work/few/"
(cd "$work" && TERM=dumb exec script -qec "$(printf '%q ' "$app" --film few few.webm)" /dev/null) \
    >"$work/terminal" </dev/null
grep -q $'\rstillframe: film 1 of 2 pictures\rstillframe: film 2 of 2 pictures\r\n'"$work/few.webm" \
    "$work/terminal" || fail "no progress line on a terminal: $(od -c "$work/terminal" | head)"
rm -r "$work/few" "$work/few.webm" "$work/terminal"
echo "on a terminal: a progress line"

# 2. An existing film is never replaced.
before="$(sha256sum <"$work/film.webm")"
run --film pictures film.webm
[ "$status" -eq 1 ] || fail "--film over an existing film ended with $status"
grep -q "exists" <<<"$err" || fail "--film over an existing film said '$err'"
[ "$(sha256sum <"$work/film.webm")" = "$before" ] || fail "the existing film was changed"
echo "an existing film is kept: $err"

# 3. Nothing to show: no film, no file left behind.
mkdir "$work/empty" "$work/damaged"
cp "$pictures/e-cut.jpg" "$pictures/f-notes.jpg" "$work/damaged/"
for folder in empty damaged missing; do
    run --film "$folder" nothing.webm
    [ "$status" -eq 1 ] || fail "--film $folder ended with $status"
    [ -n "$err" ] || fail "--film $folder said nothing"
    [ -z "$(ls -A "$work" | grep -v -x -e film.webm -e pictures -e empty -e damaged \
        -e out -e err)" ] || fail "--film $folder left $(ls -A "$work")"
    echo "--film $folder: $(tail -n1 <<<"$err")"
done

# 4. SIGTERM while the film is made: no film and no temporary file.
mkdir "$work/many"
/usr/bin/convert -size 640x480 plasma:fractal -seed 1 "$work/many/0.jpg"
for i in $(seq 1 400); do cp "$work/many/0.jpg" "$work/many/$i.jpg"; done
(cd "$work" && exec "$app" --film many stopped.webm) >"$work/out" 2>"$work/err" &
pid=$!
temporary_film() { compgen -G "$work/.stopped.webm.*" >/dev/null; }
wait_until 10 "the film's temporary file to appear" temporary_film
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 1 ] || fail "the stopped film ended with $status: $(cat "$work/err")"
[ ! -e "$work/stopped.webm" ] || fail "a stopped film was written"
! temporary_film || fail "a stopped film left its temporary file"
echo "SIGTERM: $(cat "$work/err")"

# 5. A full disk: a small tmpfs of a mount namespace of the test's own (gone with its process),
# where the film cannot fit: the command says so, ends, and leaves nothing there.
mkdir "$work/small"
if unshare -rm true 2>/dev/null; then
    status=0
    (cd "$work" && exec unshare -rm sh -c 'mount -t tmpfs -o size=200k tmpfs small &&
        "$0" --film many small/full.webm; status=$?; ls -A small >listed; exit $status' "$app") \
        >"$work/out" 2>"$work/err" || status=$?
    [ "$status" -eq 1 ] || fail "a film on a full disk ended with $status: $(cat "$work/err")"
    grep -q "No space left" "$work/err" || fail "a full disk was said as '$(cat "$work/err")'"
    [ ! -s "$work/listed" ] || fail "a film on a full disk left $(cat "$work/listed")"
    echo "a full disk: $(cat "$work/err")"
else
    echo "a full disk: not tried (no mount namespace can be made here)"
fi
echo "PASS"
