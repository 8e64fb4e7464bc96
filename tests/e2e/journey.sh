#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Stillframe developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# End to end: the program as a user meets it, on a virtual X server, in a new temporary folder.
# Driven through its accessibility tree by the names the user sees, checked through the tree,
# screenshots and files:
#   first start without Settings.txt (empty preview), a camera added through "Add new camera..."
#   (live preview, Settings.txt written), "Snap", "Snap+Save" through the save dialog (a JPEG of
#   quality 70 showing the bars), "Stop camera" and "Start camera" (Settings.txt follows), a
#   restart that starts the remembered camera, "Remove camera list" (Settings.txt gone), and a
#   start with a remembered camera that does not exist (a message box, Settings.txt records -1).
#
# Usage: journey.sh <stillframe> [folder for the message box's screenshot]
# Exits 77 (skipped) when Xvfb, xdotool, ImageMagick, D-Bus, at-spi2-core or Python's AT-SPI
# bindings are missing.
set -euo pipefail

app="$(realpath "$1")"
keep="${2:-}"

source "$(dirname "$0")/lib.sh"
e2e_require_tools
e2e_start
echo "working in $work"

no_settings() {
    [ ! -e "$work/Settings.txt" ] || fail "Settings.txt exists ($1): $(od -c "$work/Settings.txt")"
    echo "there is no Settings.txt ($1)"
}

camera_item=(Cameras "Start camera" "Test Pattern Camera")

# 1. First start: no settings, no camera, an empty preview, no message.
start_program
no_settings "first start"
preview_is_plain first-start || fail "the preview is not empty at the first start: $problem"
ui windows
[ "$said" = "frame:Stillframe" ] || fail "more than the main window shows at the first start: $said"
echo "the preview is empty (first start)"

# 2. "Add new camera...": the dialog lists the test camera alone, selected, with the focus on
# Ok; Ok adds it and the live preview starts.
ui menu Cameras "Add new camera..."
ui expect-front "dialog:Add new camera"
ui entries
[ "$said" = "'Test Pattern Camera'" ] || fail "the add dialog lists $said"
ui expect selected "Test Pattern Camera"
ui expect focused Ok
ui press Ok
ui expect-front frame:Stillframe
settings_become '#FALSE#\r\n0\r\n"Test Pattern Camera"\r\n' "camera added"
ui expect checked "${camera_item[@]}"
wait_for_bars preview added "camera added"
# The noise patch at the bottom right of the pattern changes with every frame.
wait_for_change live "60x40+$((preview_x + 250))+$((preview_y + 190))" 50 "the preview is live"

# 3. "Snap" draws the frame into the snapshot pane.
ui press Snap
wait_for_bars snapshot snap "Snap"

# 4. "Snap+Save": the save dialog, a full path typed over the offered name.
snap_save "$work/shot.jpg" "$work/shot"
/usr/bin/convert "$work/shot.jpg" -resize '320x240!' "$work/shot-small.png"
image_shows_bars "$work/shot-small.png" "saved JPEG"

# 5. "Stop camera" records no running camera; "Start camera" > the camera records it again.
ui menu Cameras "Stop camera"
settings_become '#FALSE#\r\n-1\r\n"Test Pattern Camera"\r\n' "camera stopped"
ui expect not-checked "${camera_item[@]}"
wait_for_plain_preview "camera stopped"
ui menu "${camera_item[@]}"
settings_become '#FALSE#\r\n0\r\n"Test Pattern Camera"\r\n' "camera started from the menu"
ui expect checked "${camera_item[@]}"
wait_for_bars preview restarted "camera started from the menu"

# 6. Closed and started again, the program starts the remembered camera.
close_program
settings_are '#FALSE#\r\n0\r\n"Test Pattern Camera"\r\n' "program closed"
start_program
wait_for_bars preview second-run "second run"
ui expect checked "${camera_item[@]}"

# 7. "Remove camera list" forgets everything: no settings file, no camera item, no picture.
ui menu Cameras "Remove camera list"
settings_gone "list removed"
ui menu-items Cameras "Start camera"
[ "$said" = "'no cameras'" ] || fail "Start camera still lists $said"
wait_for_plain_preview "list removed"
close_program
no_settings "closed after removing the list"

# 8. A remembered camera that does not exist: the settings file records no running camera
# before the message box appears; its button closes the box.
printf '#FALSE#\r\n0\r\n"No Such Camera"\r\n' >"$work/Settings.txt"
start_program
ui expect-front alert:Stillframe
settings_are '#FALSE#\r\n-1\r\n"No Such Camera"\r\n' "missing camera, message shown"
if [ -n "$keep" ]; then
    shot_when_drawn missing-camera
    mkdir -p "$keep"
    cp "$drawn_image" "$keep/missing-camera.png"
    echo "the message box's screenshot: $keep/missing-camera.png"
fi
message_says "No Such Camera"
close_program
settings_are '#FALSE#\r\n-1\r\n"No Such Camera"\r\n' "missing camera, program closed"

echo "PASS: first start, add, live preview, snap, snap+save, stop, start, restart, remove," \
    "missing camera"
