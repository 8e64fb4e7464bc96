#!/usr/bin/env bash
# End to end: Stillframe as a new user meets it in the desktop's menu. The desktop entry is
# started by GLib's desktop launcher (gio launch, the code GNOME's menus run) with an empty home
# folder holding only the Pictures folder that desktops make. Driven by clicks and keys, checked
# through files and screenshots:
#   the program runs in ~/.config/stillframe (made by the entry), where Settings.txt lands once
#   the test camera is added; three Snap+Saves that only press Enter in the save dialog leave
#   capture.jpg, capture2.jpg and capture3.jpg in ~/Pictures; no file lands in the home folder;
#   started from the menu again, the remembered camera shows its colour bars.
#
# Usage: launcher.sh <desktop entry> [folder put first on PATH] [folder for screenshots]
# The installed package: launcher.sh /usr/share/applications/stillframe.desktop
# A build: launcher.sh packaging/stillframe.desktop build/app
# Exits 77 (skipped) when Xvfb, xdotool, ImageMagick or gio is missing.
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
export QT_QPA_PLATFORM=xcb
mkdir "$home/Pictures"
config="$home/.config/stillframe"

# Starts the entry as the desktop's menu does. The launcher exits at once and the program is not
# this script's child: its process id is read from its window.
launch_from_menu() {
    local id=""
    gio launch "$entry" >>"$work/launcher.log" 2>&1 || fail "gio launch failed"
    for _ in $(seq 100); do
        id="$(xdotool search --onlyvisible --classname '^stillframe$' 2>/dev/null | head -n 1 || true)"
        [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "$id" ] || fail "no window appeared after starting the desktop entry"
    app_pid="$(xdotool getwindowpid "$id")"
    app_detached=1
    [ "$(readlink "/proc/$app_pid/cwd")" = "$config" ] ||
        fail "stillframe runs in $(readlink "/proc/$app_pid/cwd"), not in $config"
    echo "stillframe (process $app_pid) runs in $config"
    wait_for_windows 1 >/dev/null
    find_main_window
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

# 2. "Add new camera...": the test camera alone is listed and selected; Enter adds it.
cameras_menu "Add new camera..."
wait_for_windows 2 >/dev/null
xdotool key Return
wait_for_windows 1 >/dev/null
sleep 1.5
settings_are '#FALSE#\r\n0\r\n"Test Pattern Camera"\r\n' "in $config" "$config/Settings.txt"

# 3. Three Snap+Saves, each accepting the name the dialog offers with Enter.
for name in capture.jpg capture2.jpg capture3.jpg; do
    snap_save "$home/Pictures/$name" "dialog-$name"
    [ -z "$keep" ] ||
        { mkdir -p "$keep" && cp "$work/dialog-$name.png" "$keep/launcher-dialog-$name.png"; }
done
[ "$(ls "$home/Pictures" | wc -l)" -eq 3 ] || fail "Pictures holds $(ls "$home/Pictures")"
/usr/bin/convert "$home/Pictures/capture3.jpg" -resize '320x240!' "$work/saved-small.png"
check_bars "$work/saved-small.png" 0 60 "third saved JPEG"
close_program
home_is_clean "after three snapshots"

# 4. Started from the menu again, the remembered test camera shows its bars.
launch_from_menu
sleep 2
preview_shows_bars second-start "started again from the menu"
if [ -n "$keep" ]; then
    mkdir -p "$keep"
    /usr/bin/convert "$work/second-start.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage \
        "$keep/launcher-second-start.png"
    echo "screenshot: $keep/launcher-second-start.png"
fi
close_program
settings_are '#FALSE#\r\n0\r\n"Test Pattern Camera"\r\n' "unchanged on closing" "$config/Settings.txt"
home_is_clean "at the end"

echo "PASS: started from the desktop entry in $config, three snapshots saved in Pictures" \
    "without typing, nothing in the home folder, the remembered camera started again"
