#!/usr/bin/env bash
# End to end: starts the real stillframe on a virtual X server, in a new temporary folder whose
# Settings.txt remembers "Test Pattern Camera". The window must open with the live colour bars in
# the preview and the camera's item checked in the menu; closing the window must leave
# Settings.txt byte for byte as it was.
#
# Usage: window.sh <stillframe> [screenshot.png]
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail

app="$(realpath "$1")"
screenshot="${2:-}"

source "$(dirname "$0")/lib.sh"
e2e_require_tools
e2e_start

printf '#FALSE#\r\n0\r\n"Test Pattern Camera"\r\n' >"$work/Settings.txt"
cp "$work/Settings.txt" "$work/Settings.expected"

(cd "$work" && exec env QT_QPA_PLATFORM=xcb "$app") >"$work/app.log" 2>&1 &
app_pid=$!

# The main window is the program's one visible window; a second one would be a message box.
window=""
for _ in $(seq 100); do
    window="$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -n 1 || true)"
    [ -n "$window" ] && break
    kill -0 "$app_pid" 2>/dev/null || fail "stillframe ended at start-up"
    sleep 0.1
done
[ -n "$window" ] || fail "no window appeared"
sleep 2  # the camera's first frames
windows="$(xdotool search --onlyvisible --pid "$app_pid" | wc -l)"
[ "$windows" -eq 1 ] || fail "$windows windows are open (a message box?)"

eval "$(xdotool getwindowgeometry --shell "$window")"
# The client area is 666 x 356 pixels at 96 DPI, below the menu bar.
menubar=$((HEIGHT - 356))
[ "$WIDTH" -eq 666 ] && [ "$menubar" -gt 0 ] || fail "window is ${WIDTH}x${HEIGHT}"

# The preview (left 6, top 24, 322 pixels wide, framed) shows the colour bars; row 60 of the pane
# crosses their upper part.
bars_row=$((Y + menubar + 24 + 60))
/usr/bin/import -window root "$work/live.png"
check_bars "$work/live.png" $((X + 6 + 1)) "$bars_row" "preview"

# "Snap" (left 247, top 316, 81 x 33) draws the frame into the snapshot pane (left 338, framed).
xdotool mousemove "$((X + 247 + 40))" "$((Y + menubar + 316 + 16))" click 1
sleep 1
/usr/bin/import -window root "$work/snap.png"
check_bars "$work/snap.png" $((X + 338 + 1)) "$bars_row" "snapshot"

# Open Cameras > Start camera. Each menu is a window of its own; the submenu is the right one.
xdotool mousemove "$((X + 20))" "$((Y + menubar / 2))" click 1
sleep 0.5
xdotool key Down Down Right
sleep 0.5
popups=()
while read -r popup; do
    [ "$popup" = "$window" ] || popups+=("$(xdotool getwindowgeometry --shell "$popup" | tr '\n' ' ')")
done < <(xdotool search --onlyvisible --pid "$app_pid")
[ "${#popups[@]}" -eq 2 ] || fail "the menu and its submenu did not open"
position_of() { eval "$1"; echo "$X $Y"; }
read -r ax ay <<<"$(position_of "${popups[0]}")"
read -r bx by <<<"$(position_of "${popups[1]}")"
if [ "$ax" -gt "$bx" ]; then
    read -r sx sy mx my <<<"$ax $ay $bx $by"
else
    read -r sx sy mx my <<<"$bx $by $ax $ay"
fi
# The keyboard highlights an enabled first item; the pointer passing over the submenu and out
# again takes the highlight away, so both check boxes are seen as drawn at rest.
xdotool mousemove "$((sx + 20))" "$((sy + 8))"
sleep 0.3
xdotool mousemove "$((X + WIDTH - 60))" "$((Y + HEIGHT - 10))"
sleep 0.5
/usr/bin/import -window root "$work/menu.png"
[ -z "$screenshot" ] || /usr/bin/convert "$work/menu.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$screenshot"
# The first item of each menu starts with its check box: the camera's is checked, the option's
# ("Configure capture properties on start") is not, so the camera's box holds more dark pixels.
dark() {
    /usr/bin/convert "$work/menu.png" -crop "20x18+$(($1 + 2))+$(($2 + 2))" +repage -colorspace gray \
        -threshold 75% -negate -format '%[fx:int(mean*w*h+0.5)]' info:
}
camera_box="$(dark "$sx" "$sy")"
option_box="$(dark "$mx" "$my")"
[ "$camera_box" -ge $((option_box + 10)) ] ||
    fail "the camera's item is not checked ($camera_box dark pixels, unchecked box $option_box)"
echo "the camera's item is checked ($camera_box dark pixels against $option_box)"
xdotool key Escape Escape Escape
sleep 0.3

# Closing the window (Alt+F4, its control menu's Close) ends the program and writes nothing.
close_program
cmp -s "$work/Settings.txt" "$work/Settings.expected" || fail "Settings.txt changed"
echo "PASS: live preview, item checked, Settings.txt unchanged after closing"
