#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Stillframe developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# End to end: Stillframe as a new user meets it in the desktop's menu. The desktop entry is
# started by GLib's desktop launcher (gio launch, the code GNOME's menus run) with an empty home
# folder holding only the Pictures folder that desktops make. Driven through the program's
# accessibility tree, checked through the tree, files and screenshots:
#   the program runs in ~/.config/stillframe (made by the entry), where Settings.txt lands once
#   the test camera is added; three Snap+Saves that only accept the save dialog's offer leave
#   capture.jpg, capture2.jpg and capture3.jpg in ~/Pictures; no file lands in the home folder;
#   started from the menu again, the remembered camera shows its colour bars.
#
# Usage: launcher.sh <desktop entry> [folder put first on PATH] [folder for screenshots]
# The installed package: launcher.sh /usr/share/applications/io.github.stillframe.Stillframe.desktop
# A build: launcher.sh packaging/io.github.stillframe.Stillframe.desktop build/app
# Exits 77 (skipped) when Xvfb, xdotool, ImageMagick, D-Bus, at-spi2-core, Python's AT-SPI
# bindings or gio is missing.
set -euo pipefail

entry="$(realpath "$1")"
bin="${2:+$(realpath "$2")}"
keep="${3:-}"

source "$(dirname "$0")/lib.sh"
e2e_require_tools
command -v gio >/dev/null || skip "gio (libglib2.0-bin) is not installed"
e2e_start
echo "working in $work"
[ -z "$bin" ] || export PATH="$bin:$PATH"
echo "stillframe is $(command -v stillframe || echo missing)"
mkdir "$home/Pictures"
config="$home/.config/stillframe"

# Starts the entry as the desktop's menu does. The launcher exits at once and the program is not
# this script's child: its process id is read from its window.
launch_from_menu() {
    gio launch "$entry" >>"$work/launcher.log" 2>&1 || fail "gio launch failed"
    wait_until 10 "a window after starting the desktop entry" stillframe_window_shows
    app_pid="$(xdotool getwindowpid "$window")"
    app_detached=1
    [ "$(readlink "/proc/$app_pid/cwd")" = "$config" ] ||
        fail "stillframe runs in $(readlink "/proc/$app_pid/cwd"), not in $config"
    echo "stillframe (process $app_pid) runs in $config"
    find_window
}

stillframe_window_shows() {
    window="$(xdotool search --onlyvisible --classname '^stillframe$' 2>/dev/null | head -n 1)"
    [ -n "$window" ]
}

# The home folder holds nothing but the Pictures folder and hidden folders.
home_is_clean() {
    local stray
    stray="$(cd "$home" && find . -mindepth 1 -maxdepth 1 ! -name '.*' ! -name Pictures)"
    [ -z "$stray" ] || fail "the home folder holds $stray ($1)"
    echo "nothing landed in the home folder ($1)"
}

# 1. First start from the menu: the configuration folder is made, nothing else is written.
launch_from_menu
[ ! -e "$config/Settings.txt" ] || fail "Settings.txt exists before anything was changed"
home_is_clean "first start"

# 2. "Add new camera...": the test camera alone is listed and chosen; Ok adds it.
ui menu Cameras "Add new camera..."
ui expect-front "dialog:Add new camera"
ui entries
[ "$said" = "'Test Pattern Camera'" ] || fail "the add dialog lists $said"
ui choose "Test Pattern Camera"
ui press Ok
ui expect-front frame:Stillframe
settings_become '#FALSE#\r\n0\r\n"Test Pattern Camera"\r\n' "in $config" "$config/Settings.txt"

# 3. Three Snap+Saves, each accepting the name the dialog offers.
for name in capture.jpg capture2.jpg capture3.jpg; do
    ui press Snap+Save
    if [ -n "$keep" ]; then
        ui expect-front "dialog:Save capture to disk"
        shot_when_drawn "dialog-$name"
        mkdir -p "$keep" && cp "$drawn_image" "$keep/launcher-dialog-$name.png"
    fi
    ui save
    saved_jpeg_is_right "$home/Pictures/$name"
done
[ "$(ls "$home/Pictures" | wc -l)" -eq 3 ] || fail "Pictures holds $(ls "$home/Pictures")"
/usr/bin/convert "$home/Pictures/capture3.jpg" -resize '320x240!' "$work/saved-small.png"
image_shows_bars "$work/saved-small.png" "third saved JPEG"
close_program
home_is_clean "after three snapshots"

# 4. Started from the menu again, the remembered test camera shows its bars.
launch_from_menu
wait_for_bars preview second-start "started again from the menu"
if [ -n "$keep" ]; then
    mkdir -p "$keep"
    /usr/bin/convert "$bars_image" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage \
        "$keep/launcher-second-start.png"
    echo "screenshot: $keep/launcher-second-start.png"
fi
close_program
settings_are '#FALSE#\r\n0\r\n"Test Pattern Camera"\r\n' "unchanged on closing" "$config/Settings.txt"
home_is_clean "at the end"

echo "PASS: started from the desktop entry in $config, three snapshots saved in Pictures" \
    "without typing, nothing in the home folder, the remembered camera started again"
