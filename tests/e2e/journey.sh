#!/usr/bin/env bash
# End to end: the program as a user meets it, on a virtual X server, in a new temporary folder.
# Driven only by clicks and keys, checked only through screenshots and files:
#   first start without Settings.txt (empty preview), a camera added through "Add new camera..."
#   (live preview, Settings.txt written), "Snap", "Snap+Save" through the save dialog (a JPEG of
#   quality 70 showing the bars), "Stop camera" and "Start camera" (Settings.txt follows), a
#   restart that starts the remembered camera, "Remove camera list" (Settings.txt gone), and a
#   start with a remembered camera that does not exist (a message box, Settings.txt records -1).
#
# Usage: journey.sh <stillframe> [folder for the message box's screenshot]
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail

app="$(realpath "$1")"
keep="${2:-}"

source "$(dirname "$0")/lib.sh"
e2e_require_tools
e2e_start
echo "working in $work"

launch() {
    (cd "$work" && exec env QT_QPA_PLATFORM=xcb "$app") >>"$work/app.log" 2>&1 &
    app_pid=$!
}

# The preview is one plain colour (no camera).
pane_is_plain() {
    local image left="$2" spread
    image="$(shot "$1")"
    spread="$(/usr/bin/convert "$image" -crop "300x200+$((left + 10))+$((top + 34))" +repage \
        -colorspace gray -format '%[fx:int(1000*standard_deviation)]' info:)"
    [ "$spread" -le 20 ] ||
        fail "the $3 is not empty ($4): grey spread $spread/1000 in $image"
    echo "the $3 is empty ($4)"
}

no_settings() {
    [ ! -e "$work/Settings.txt" ] || fail "Settings.txt exists ($1): $(od -c "$work/Settings.txt")"
    echo "there is no Settings.txt ($1)"
}

# 1. First start: no settings, no camera, an empty preview.
launch
wait_for_windows 1 >/dev/null
find_main_window
sleep 0.5
no_settings "first start"
pane_is_plain first-start $((X + 6)) preview "first start"

# 2. "Add new camera...": the dialog lists the test camera alone, selected, with the focus on
# Ok, so Enter accepts it and the live preview starts.
cameras_menu "Add new camera..."
wait_for_windows 2 >/dev/null
dialog="$(shot add-dialog)"
xdotool key Return
wait_for_windows 1 >/dev/null
sleep 1.5
preview_shows_bars added "camera added"
settings_are '#FALSE#\r\n0\r\n"Test Pattern Camera"\r\n' "camera added"
# The noise patch at the bottom right of the pattern changes with every frame.
noise="60x40+$((X + 7 + 250))+$((top + 25 + 190))"
change="$(change_between_shots live 1 "$noise")"
[ "$change" -ge 50 ] || fail "the preview did not move in a second: change $change/1000 at $noise"
echo "the preview is live (noise patch changed by $change/1000 in a second)"

# 3. "Snap" draws the frame into the snapshot pane.
click_button Snap
sleep 1
check_bars "$(shot snap)" $((X + 339)) $((top + 24 + 60)) "snapshot pane"

# 4. "Snap+Save": the save dialog, a full path typed over the offered name, Enter.
snap_save "$work/shot.jpg" save-dialog "$work/shot"
/usr/bin/convert "$work/shot.jpg" -resize '320x240!' "$work/shot-small.png"
check_bars "$work/shot-small.png" 0 60 "saved JPEG"

# 5. "Stop camera" records no running camera; "Start camera" > the camera records it again.
cameras_menu "Stop camera"
sleep 0.5
settings_are '#FALSE#\r\n-1\r\n"Test Pattern Camera"\r\n' "camera stopped"
pane_is_plain stopped $((X + 6)) preview "camera stopped"
start_first_camera
settings_are '#FALSE#\r\n0\r\n"Test Pattern Camera"\r\n' "camera started from the menu"
preview_shows_bars restarted "camera started from the menu"

# 6. Closed and started again, the program starts the remembered camera.
close_program
settings_are '#FALSE#\r\n0\r\n"Test Pattern Camera"\r\n' "program closed"
launch
wait_for_windows 1 >/dev/null
find_main_window
sleep 2
preview_shows_bars second-run "second run"

# 7. "Remove camera list" forgets everything: no settings file, no picture.
cameras_menu "Remove camera list"
sleep 0.5
no_settings "list removed"
pane_is_plain removed $((X + 6)) preview "list removed"
close_program
no_settings "closed after removing the list"

# 8. A remembered camera that does not exist: the settings file records no running camera
# before the message box appears; Enter closes the box.
printf '#FALSE#\r\n0\r\n"No Such Camera"\r\n' >"$work/Settings.txt"
launch
wait_for_windows 2 >/dev/null
sleep 0.5
settings_are '#FALSE#\r\n-1\r\n"No Such Camera"\r\n' "missing camera, message shown"
box="$(shot missing-camera)"
if [ -n "$keep" ]; then
    mkdir -p "$keep"
    cp "$box" "$keep/missing-camera.png"
    echo "the message box's screenshot: $keep/missing-camera.png"
fi
find_main_window
for id in $(visible_windows); do
    [ "$id" = "$window" ] || message="$id"
done
xdotool windowfocus "$message" key Return
wait_for_windows 1 >/dev/null
echo "the message box closed"
close_program
settings_are '#FALSE#\r\n-1\r\n"No Such Camera"\r\n' "missing camera, program closed"

echo "PASS: first start, add, live preview, snap, snap+save, stop, start, restart, remove," \
    "missing camera"
