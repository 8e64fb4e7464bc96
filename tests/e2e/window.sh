#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Stillframe developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# End to end: starts the real stillframe on a virtual X server, in a new temporary folder whose
# Settings.txt remembers "Test Pattern Camera". The window must open with the live colour bars in
# the preview, no message box, and the camera's item checked in the menu; "Snap" must draw the
# frame into the snapshot pane; closing the window must leave Settings.txt byte for byte as it
# was. Driven through the window's accessibility tree.
#
# Usage: window.sh <stillframe> [screenshot.png of the window with Cameras > Start camera open]
# Exits 77 (skipped) when Xvfb, xdotool, ImageMagick, D-Bus, at-spi2-core or Python's AT-SPI
# bindings are missing.
set -euo pipefail

app="$(realpath "$1")"
screenshot="${2:-}"

source "$(dirname "$0")/lib.sh"
e2e_require_tools
e2e_start

printf '#FALSE#\r\n0\r\n"Test Pattern Camera"\r\n' >"$work/Settings.txt"
cp "$work/Settings.txt" "$work/Settings.expected"

start_program
# The client area is 666 x 356 pixels at 96 DPI, below the menu bar.
[ "$WIDTH" -eq 666 ] && [ "$HEIGHT" -gt 356 ] || fail "window is ${WIDTH}x${HEIGHT}"

# The preview shows the colour bars of the remembered camera, and no message box came with it.
wait_for_bars preview live "camera remembered"
ui windows
[ "$said" = "frame:Stillframe" ] || fail "more than the main window shows: $said"

# "Snap" draws the frame into the snapshot pane.
ui press Snap
wait_for_bars snapshot snap "Snap"

# The camera's item is checked, the option "Configure capture properties on start" is not.
ui state Cameras "Start camera" "Test Pattern Camera"
[[ " $said " == *" checked "* ]] || fail "the camera's item is not checked: it is $said"
ui state Cameras "Configure capture properties on start"
[[ " $said " != *" checked "* ]] || fail "the option's item is checked"
echo "the camera's item is checked, the option's is not"

# The menu and its submenu open, the running camera's item in it.
ui open-menu Cameras
ui open-menu Cameras "Start camera"
if [ -n "$screenshot" ]; then
    shot_when_drawn menu Cameras "Start camera" "Test Pattern Camera"
    /usr/bin/convert "$drawn_image" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$screenshot"
    echo "screenshot: $screenshot"
fi
xdotool key Escape Escape
ui expect not-showing Cameras "Start camera" "Test Pattern Camera"
ui expect not-showing Cameras "Configure capture properties on start"
echo "the Cameras menu and its Start camera submenu open and close"

# Closing the window (Alt+F4, its control menu's Close) ends the program and writes nothing.
close_program
cmp -s "$work/Settings.txt" "$work/Settings.expected" || fail "Settings.txt changed"
echo "PASS: live preview, no message, snapshot, item checked, Settings.txt unchanged after closing"
