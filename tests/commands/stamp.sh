#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Stillframe developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# `--stamp` on pictures of two fake USB cameras under the real v4l2src, read back by ImageMagick:
# the stamp is a black band with white letters in the bottom-right corner and nothing else of
# the picture changes; its height follows the picture's height; %{camera} is the camera's name;
# Greek, Cyrillic and Arabic letters are drawn as letters (two different words give two
# different bands, where a font without them would draw the same empty boxes); a series stamps
# every picture; without the stamp module the command fails and writes nothing.
#
# Usage: stamp.sh <stillframe>, with the fake camera's environment (FAKECAM_TEST_ENVIRONMENT of
# tests/fakecam/CMakeLists.txt) set.
set -euo pipefail

app="$(realpath "$1")"
. "$(dirname "$0")/../lib.sh"
work="$(mktemp -d "${TMPDIR:-/tmp}/stamp-XXXXXX")"
trap 'rm -rf "$work"' EXIT

fake_camera_environment "$work"
program="$app"
app="$(program_with_fake_camera "$program" "$work/stillframe")"
unset DISPLAY WAYLAND_DISPLAY
fake_camera vga 'card=VGA Camera' 'bus=usb-0000:00:14.0-2' 'formats=YUYV:640x480@30'
fake_camera hd 'card=HD Camera' 'bus=usb-0000:00:14.0-3' 'formats=MJPG:1280x720@30'

# Runs the program in $work; stdout in $out, stderr in $err, status in $status.
run() {
    status=0
    (cd "$work" && exec "$app" "$@") >"$work/out" 2>"$work/err" || status=$?
    out="$(cat "$work/out")" err="$(cat "$work/err")"
}
snap() {
    local file="$1"
    shift
    run --snap "$@" "$file"
    [ "$status" -eq 0 ] || fail "--snap $* $file ended with $status: $err"
    [ "$out" = "$work/$file" ] || fail "--snap $* $file printed '$out'"
    [ -z "$err" ] || fail "--snap $* $file printed on stderr: $err"
}

# How many pixels of two pictures differ by more than 12 % in the area WxH+X+Y.
differing() {
    /usr/bin/compare -metric AE -fuzz 12% "$1[$3]" "$2[$3]" null: 2>&1 >/dev/null | cut -d' ' -f1 || true
}
# The mean brightness (0..1) of the area WxH+X+Y.
mean() { /usr/bin/convert "$1" -crop "$2" +repage -colorspace gray -format '%[fx:mean]' info:; }
# The band's height: the dark rows at the bottom of the column three pixels from the right edge,
# inside the band's margin.
band_height() {
    local width height
    read -r width height < <(/usr/bin/identify -format '%w %h' "$1")
    /usr/bin/convert "$1" -crop "1x${height}+$((width - 3))+0" +repage -colorspace gray \
        -threshold 25% txt:- | awk -F'[,:]' 'NR > 1 { dark[$2] = ($0 ~ /#000000/) }
        END { for (y = '"$height"' - 1; y >= 0 && dark[y]; y--) n++; print n + 0 }'
}
awk_check() { awk "BEGIN { exit !($1) }"; }

# 1. The VGA camera with and without the default stamp. The picture is the fake's four quadrants,
# a marker that moves along rows 224..255 and a frame counter at the bottom left: the rest must
# match between two pictures, and only the band may differ.
snap plain.jpg --camera "VGA Camera"
snap stamped.jpg --camera "VGA Camera" --stamp
[ "$(/usr/bin/identify -format '%m %w %h' "$work/stamped.jpg")" = "JPEG 640 480" ] ||
    fail "stamped.jpg is no 640 x 480 JPEG"
vga_band="$(band_height "$work/stamped.jpg")"
[ "$(band_height "$work/plain.jpg")" -eq 0 ] || fail "the plain picture has a dark band"
awk_check "$vga_band >= 20 && $vga_band <= 60" || fail "the VGA band is $vga_band rows high"
above=$((480 - vga_band))
# JPEG's blocks of 16 pixels carry a change a little beyond its edge: the areas keep clear of
# the band by one block.
for area in 640x224+0+0 "640x$((above - 256 - 16))+0+256" "256x${vga_band}+80+${above}"; do
    n="$(differing "$work/plain.jpg" "$work/stamped.jpg" "$area")"
    [ "$n" = 0 ] || fail "the stamp changed $n pixels outside its band, in $area"
done
corner="4x4+636+476"
awk_check "$(mean "$work/plain.jpg" "$corner") > 0.5" || fail "the plain picture's corner is dark"
awk_check "$(mean "$work/stamped.jpg" "$corner") < 0.08" || fail "the band's corner is not black"
# White letters on the band: its brightest part is near white.
letters="$(/usr/bin/convert "$work/stamped.jpg" -crop "300x${vga_band}+336+${above}" +repage \
    -colorspace gray -format '%[fx:maxima]' info:)"
awk_check "$letters > 0.85" || fail "the band holds no white letters (brightest $letters)"
echo "VGA: a black band of $vga_band rows with white letters, the rest of the picture untouched"

# 2. The text's height follows the picture's: 720 rows give a band half as high again as 480.
snap hd.jpg --camera "HD Camera" --stamp
hd_band="$(band_height "$work/hd.jpg")"
awk_check "$hd_band / $vga_band > 1.3 && $hd_band / $vga_band < 1.7" ||
    fail "the HD band is $hd_band rows high against $vga_band at VGA"
echo "HD: a band of $hd_band rows"

# 3. %{camera} is the camera's name: the same band as the name written out.
band_area() { echo "640x${vga_band}+0+$((480 - vga_band))"; }
snap field.jpg --camera "VGA Camera" "--stamp=%{camera} 100%%"
snap written.jpg --camera "VGA Camera" "--stamp=VGA Camera 100%%"
n="$(differing "$work/field.jpg" "$work/written.jpg" "$(band_area)")"
[ "$n" = 0 ] || fail "%{camera} and the name written out differ in $n pixels"
n="$(differing "$work/plain.jpg" "$work/field.jpg" "$(band_area)")"
[ "$n" -gt 100 ] || fail "the camera's name drew only $n pixels"
echo "%{camera} is the camera's name"

# 4. Letters beyond Latin: two words of each script, with different letters, differ.
for pair in "αβγδεζ ωψχφυτ" "абвгде жзийкл" "كتابة مدرسة"; do
    read -r first second <<<"$pair"
    snap first.jpg --camera "VGA Camera" "--stamp=$first"
    snap second.jpg --camera "VGA Camera" "--stamp=$second"
    n="$(differing "$work/first.jpg" "$work/second.jpg" "$(band_area)")"
    [ "$n" -gt 50 ] || fail "'$first' and '$second' drew the same band ($n pixels differ)"
    echo "'$first' and '$second' are drawn as their letters ($n pixels differ)"
done

# 5. A series stamps each picture.
run --camera "VGA Camera" --every 0.2 --count 2 --stamp
[ "$status" -eq 0 ] || fail "--every --stamp ended with $status: $err"
[ "$(wc -l <<<"$out")" -eq 2 ] || fail "--every --count 2 printed '$out'"
while read -r file; do
    awk_check "$(mean "$file" "$corner") < 0.08" || fail "$file has no stamp"
done <<<"$out"
echo "a series stamps each picture"

# 6. Without the module the command says so and writes nothing.
mkdir "$work/alone"
cp "$program" "$work/alone/stillframe"
app="$(program_with_fake_camera "$work/alone/stillframe" "$work/alone/launcher")"
run --snap --camera "VGA Camera" --stamp lost.jpg
[ "$status" -eq 1 ] || fail "--stamp without its module ended with $status"
grep -q "stamp module" <<<"$err" || fail "--stamp without its module said '$err'"
[ ! -e "$work/lost.jpg" ] || fail "--stamp without its module wrote a file"
echo "without its module: '$err'"
echo "PASS"
