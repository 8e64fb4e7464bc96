#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Stillframe developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# End to end: the program as a screen reader and a keyboard user meet it, on a virtual X server.
#   - the empty preview says what to do; every control of the window, its menu and the add
#     dialog has a name, the panes "Preview" and "Snapshot" and the buttons a description, and
#     what a user works (buttons, the dialog's list, the snapshot pane) takes the keyboard focus;
#   - the window system shows the windows' own titles ("Stillframe", "Add new camera");
#   - with the keyboard alone: Alt and the arrow keys open "Add new camera...", Enter adds the
#     camera, Tab and Space press "Snap" (which keeps the focus), Ctrl+C puts the snapshot on the clipboard as an image
#     (read back with xclip: the camera's 640 x 480 colour bars);
#   - a message box is announced with its text (its description).
#
# Usage: access.sh <stillframe>
# Exits 77 (skipped) when Xvfb, xdotool, xclip, ImageMagick, D-Bus, at-spi2-core or Python's
# AT-SPI bindings are missing.
set -euo pipefail

app="$(realpath "$1")"

source "$(dirname "$0")/lib.sh"
e2e_require_tools
command -v xclip >/dev/null || skip "xclip is not installed"
e2e_start

# Every item of the window in front: a control a user reads or works must have a name, and the
# items named in `described` a description; the items named in `focusable` must take the focus.
# Containers (panels, fillers, the menu bar) need no name. The list is kept in $work.
check_controls() {
    local what="$1" item role name description states wanted
    local -a items
    ui controls
    eval "items=($said)"
    printf '%s\n' "${items[@]}" >"$work/controls-${what// /-}.txt"
    for item in "${items[@]}"; do
        IFS='|' read -r role name description states <<<"$item"
        case "$role" in
        "push button" | label | list | "list item" | menu | "menu item" | "check menu item")
            [ -n "$name" ] || fail "an unnamed $role in the $what: $item" ;;
        esac
    done
    for wanted in "${described[@]}"; do
        printf '%s\n' "${items[@]}" | grep -q "^[^|]*|$wanted|[^|]\+|" ||
            fail "no \"$wanted\" with a description in the $what"
    done
    for wanted in "${focusable[@]}"; do
        printf '%s\n' "${items[@]}" | grep -q "^[^|]*|$wanted|[^|]*|.*focusable" ||
            fail "\"$wanted\" in the $what does not take the keyboard focus"
    done
    echo "every control of the $what is named (${#items[@]} items)"
}

# The X window of the program whose title is exactly `title` shows.
x_title_is() {
    xdotool search --onlyvisible --pid "$app_pid" --name "^$1\$" >/dev/null 2>&1 ||
        fail "no window of the program is titled \"$1\" on the X server"
    echo "the window system shows the title \"$1\""
}

start_program
x_title_is Stillframe
window="$(xdotool search --onlyvisible --pid "$app_pid" --name '^Stillframe$' | head -n 1)"

# 1. No camera runs: the preview says what to do.
ui expect showing "No camera is running. Choose Cameras → Add new camera..."
described=(Preview Snapshot Snap Snap+Save)
focusable=(Snap Snap+Save Snapshot)
check_controls "main window"

# 2. Alt reaches the menu bar, Down opens "Cameras", Up goes round to its last usable item,
# "Add new camera...", and Enter chooses it.
xdotool windowfocus --sync "$window"
xdotool key --window "$window" alt
ui expect focused Cameras
xdotool key --window "$window" Down
ui expect showing Cameras "Add new camera..."
xdotool key --window "$window" Up
ui expect focused Cameras "Add new camera..."
xdotool key --window "$window" Return
ui expect-front "dialog:Add new camera"
x_title_is "Add new camera"
described=("Available cameras")
focusable=("Available cameras" Ok Cancel)
check_controls "add dialog"
# The only camera is chosen with the focus on Ok: Enter adds it.
ui expect focused Ok
dialog="$(xdotool search --onlyvisible --pid "$app_pid" --name '^Add new camera$' | head -n 1)"
xdotool key --window "$dialog" Return
ui expect-front frame:Stillframe
ui expect not-showing "No camera is running. Choose Cameras → Add new camera..."
wait_for_bars preview added "camera added with the keyboard"

# 3. Tab reaches "Snap", Space presses it.
xdotool windowfocus --sync "$window"
for _ in 1 2 3; do
    ui state Snap
    [[ " $said " == *" focused "* ]] && break
    xdotool key --window "$window" Tab
done
ui expect focused Snap
xdotool key --window "$window" space
wait_for_bars snapshot snap "Snap pressed with Space"
# The focus is back on Snap, so Space takes the next one.
ui expect focused Snap

# 4. Ctrl+C: the clipboard holds the snapshot as a PNG image of the camera's whole frame.
xdotool key --window "$window" ctrl+c
clipboard_holds_image() {
    xclip -selection clipboard -t image/png -o >"$work/clipboard.png" 2>/dev/null &&
        [ -s "$work/clipboard.png" ]
}
wait_until 10 "an image on the clipboard" clipboard_holds_image
info="$(/usr/bin/identify -format '%m %w %h' "$work/clipboard.png")"
[ "$info" = "PNG 640 480" ] || fail "the clipboard holds '$info', not the 640 x 480 frame"
/usr/bin/convert "$work/clipboard.png" -resize 320x "$work/clipboard-small.png"
image_shows_bars "$work/clipboard-small.png" "clipboard's image"

# 5. A message box is announced by the program's name and read out by its description: adding
# the camera again says it is already in the menu.
ui menu Cameras "Add new camera..."
ui expect-front "dialog:Add new camera"
ui press Ok
ui expect-front alert:Stillframe
ui describe
eval "said=($said)"
[[ "${said[1]}" == *"Is already in the menu."* ]] ||
    fail "the message box's description is \"${said[1]}\""
echo "the message box is described as: ${said[1]}"
message_says "Is already in the menu."

close_program
echo "PASS: every control named, titles, keyboard use, clipboard image, message read out"
