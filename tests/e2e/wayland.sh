#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Stillframe developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# End to end on Wayland: the real stillframe as a native client of a headless Weston (no X server
# at all), in a new temporary folder whose Settings.txt remembers "Test Pattern Camera". The
# window must carry its title, the preview must show the live colour bars and move, "Snap" must
# draw the frame into the snapshot pane and "Snap+Save" must write the JPEG. Driven through the
# accessibility tree, which needs no X server; screenshots through weston-screenshooter.
#
# Usage: wayland.sh <stillframe>
# Exits 77 (skipped) when Weston, qt6-wayland, ImageMagick, D-Bus, at-spi2-core or Python's
# AT-SPI bindings are missing.
set -euo pipefail

app="$(realpath "$1")"

source "$(dirname "$0")/lib.sh"
e2e_require_wayland_tools
e2e_start_wayland

printf '#FALSE#\r\n0\r\n"Test Pattern Camera"\r\n' >"$work/Settings.txt"

# A Wayland client learns nothing of where the compositor put its window: the accessibility tree
# gives places inside the window. The window is found on the screen as what differs from the
# background, once it is drawn; the decoration Qt draws around it is as wide left, right and
# below.
place_on_screen() {
    local left top
    tries=0
    wait_until 10 "the window to be drawn on the screen" window_drawn
    left=$(((frame[2] - WIDTH) / 2))
    top=$((frame[3] - HEIGHT - left))
    screen_dx=$((frame[0] + left - X)) screen_dy=$((frame[1] + top - Y))
    preview_x=$((preview_x + screen_dx)) preview_y=$((preview_y + screen_dy))
    snapshot_x=$((snapshot_x + screen_dx)) snapshot_y=$((snapshot_y + screen_dy))
    echo "the window's client area is at $((X + screen_dx)),$((Y + screen_dy)) on the screen"
}

# True once what differs from the background ($frame: x y width height) holds the window.
window_drawn() {
    tries=$((tries + 1))
    read -r -a frame <<<"$(/usr/bin/convert "$(shot "placed-$tries")" -fuzz 2% -trim \
        -format '%X %Y %w %h' info:)"
    problem="what differs from the background is ${frame[2]}x${frame[3]} at ${frame[0]},${frame[1]}"
    [ "${frame[2]}" -ge "$WIDTH" ] && [ "${frame[3]}" -ge "$HEIGHT" ]
}

start_program
# With no X display, Qt has only Wayland to show the window on.
[ -z "${DISPLAY:-}" ] || fail "an X display is set: $DISPLAY"

# The title is the window's own: a Wayland title bar shows nothing else.
ui windows
[ "$said" = "frame:Stillframe" ] || fail "the windows are $said"
echo "the window's title is Stillframe"

# Placed on the screen, the panes are checked there.
place_on_screen
wait_for_bars preview live "camera remembered"
wait_for_change live "60x40+$((preview_x + 250))+$((preview_y + 190))" 50 "the preview is live"

ui press Snap
wait_for_bars snapshot snap "Snap"

snap_save "$work/shot.jpg" "$work/shot"
/usr/bin/convert "$work/shot.jpg" -resize 320x "$work/shot-small.png"
image_shows_bars "$work/shot-small.png" "saved JPEG"

# Wayland lets no other client close the window: the program is ended by its process id.
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""
echo "PASS: native Wayland window titled Stillframe, live preview, Snap, Snap+Save"
