# Shared by the end-to-end scripts (sourced, not run): a virtual X server in a new temporary
# folder, the program's windows found by process id, and the colour-bar check of a screenshot.
#
# After e2e_start: $work is the temporary folder, DISPLAY points at the server, and HOME is the
# empty folder $work/home, so the program never reads or writes the real user's folders. A
# script sets $app_pid when it starts the program, so that the clean-up ends it, and sets
# $app_detached when the program is not its child (started through a desktop launcher). On
# failure the folder is kept and its path printed, so its screenshots and logs can be looked at.

skip() {
    echo "SKIP: $*"
    exit 77
}

e2e_require_tools() {
    command -v Xvfb >/dev/null || skip "Xvfb is not installed"
    command -v xdotool >/dev/null || skip "xdotool is not installed"
    [ -x /usr/bin/import ] && [ -x /usr/bin/convert ] && [ -x /usr/bin/identify ] ||
        skip "ImageMagick is not installed"
}

work=""
home=""
xvfb_pid=""
app_pid=""
app_detached=""
e2e_failed=""
e2e_cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    if [ -n "$e2e_failed" ]; then
        echo "screenshots and logs kept in $work"
    else
        rm -rf "$work"
    fi
}

fail() {
    e2e_failed=1
    echo "FAIL: $*"
    for log in "$work"/*.log; do
        [ -s "$log" ] && { echo "--- $(basename "$log")"; tail -n 20 "$log"; }
    done
    exit 1
}

# Makes $work and starts Xvfb on a free display. Not -displayfd: two servers started at once can
# both take the lowest free number, and the first to end removes the other's socket. A display
# picked at random from a wide range is taken only if its lock file is this server's.
e2e_start() {
    work="$(mktemp -d "${TMPDIR:-/tmp}/stillframe-e2e-XXXXXX")"
    trap e2e_cleanup EXIT
    home="$work/home"
    mkdir "$home"
    export HOME="$home"
    unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
    local display
    for display in $(shuf -i 100-999 -n 20); do
        [ -e "/tmp/.X$display-lock" ] && continue
        # -noreset: without it the server resets as its last client leaves, and a program started
        # right then (the launcher test starts one after closing the other) cannot connect.
        Xvfb ":$display" -screen 0 1024x768x24 -dpi 96 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 100); do
            [ -S "/tmp/.X11-unix/X$display" ] && break
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.05
        done
        if kill -0 "$xvfb_pid" 2>/dev/null &&
            [ "$(tr -d ' \n' <"/tmp/.X$display-lock" 2>/dev/null)" = "$xvfb_pid" ]; then
            DISPLAY=":$display"
            export DISPLAY
            return 0
        fi
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    done
    xvfb_pid=""
    fail "Xvfb did not start"
}

# The visible windows of the program, one id a line.
visible_windows() {
    xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null || true
}

# Waits (up to 10 s) until the program shows `count` visible windows; prints the first one's id.
wait_for_windows() {
    local count="$1" ids=""
    for _ in $(seq 100); do
        ids="$(visible_windows)"
        [ -n "$ids" ] && [ "$(wc -l <<<"$ids")" -eq "$count" ] && {
            head -n 1 <<<"$ids"
            return 0
        }
        kill -0 "$app_pid" 2>/dev/null || fail "stillframe ended (waiting for $count windows)"
        sleep 0.1
    done
    fail "expected $count visible windows, found $(grep -c . <<<"$ids")"
}

# Checks that one row of a screenshot crosses the seven colour bars of the test pattern (white,
# yellow, cyan, green, magenta, red, blue, each channel either lit or dark) in a pane whose inner
# left edge is `left` and whose inner width is 320 pixels.
check_bars() {
    local image="$1" left="$2" row="$3" pane="$4" format="" bar x c value
    local -a seen channels
    for bar in 0 1 2 3 4 5 6; do
        x=$((left + (2 * bar + 1) * 320 / 14))
        format+="%[fx:int(255*p{$x,$row}.r)],%[fx:int(255*p{$x,$row}.g)],%[fx:int(255*p{$x,$row}.b)] "
    done
    read -r -a seen <<<"$(/usr/bin/convert "$image" -format "$format" info:)"
    local lit=(111 110 011 010 101 100 001)
    for bar in 0 1 2 3 4 5 6; do
        IFS=, read -r -a channels <<<"${seen[$bar]}"
        for c in 0 1 2; do
            value="${channels[$c]}"
            if [ "${lit[$bar]:$c:1}" = 1 ]; then
                [ "$value" -ge 150 ] || fail "bar $bar of the $pane is ${seen[$bar]} ($image)"
            else
                [ "$value" -le 90 ] || fail "bar $bar of the $pane is ${seen[$bar]} ($image)"
            fi
        done
    done
    echo "the $pane shows the colour bars: ${seen[*]}"
}

# The main window and its controls, in pixels at 96 DPI: client area 666 x 356 below the menu
# bar; the preview at (6, 24) and the snapshot pane at (338, 24), both framed, 322 wide; "Snap"
# at (247, 316) and "Snap+Save" at (338, 316), 81 x 33.

# Finds the main window among the visible ones (the one 666 pixels wide) and reads its geometry:
# $window, $X, $Y, $WIDTH, $HEIGHT, $top (the client area's top on the screen).
find_main_window() {
    local id
    window=""
    for id in $(visible_windows); do
        eval "$(xdotool getwindowgeometry --shell "$id")"
        if [ "$WIDTH" -eq 666 ]; then
            window="$id"
            break
        fi
    done
    [ -n "$window" ] || fail "no visible window is the main window (666 pixels wide)"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    top=$((Y + HEIGHT - 356))
    [ "$top" -gt "$Y" ] || fail "the main window is ${WIDTH}x${HEIGHT}: no room for a menu bar"
}

shot() {
    /usr/bin/import -window root "$work/$1.png"
    echo "$work/$1.png"
}

# The preview shows the colour bars: shot name, what is being checked.
preview_shows_bars() {
    check_bars "$(shot "$1")" $((X + 7)) $((top + 24 + 60)) "preview ($2)"
}

# Opens "Cameras" with a click on its title and returns the popup's position in $mx, $my.
open_cameras_menu() {
    local id
    xdotool mousemove $((X + 20)) $(((Y + top) / 2)) click 1
    sleep 0.4
    mx="" my=""
    for id in $(visible_windows); do
        [ "$id" = "$window" ] && continue
        eval "$(xdotool getwindowgeometry --shell "$id")"
        mx="$X" my="$Y"
        [ "$HEIGHT" -eq 136 ] || fail "the Cameras menu is ${WIDTH}x${HEIGHT}, not 136 high: $(shot menu)"
    done
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ -n "$mx" ] || fail "the Cameras menu did not open: $(shot menu)"
}

# Clicks an item of "Cameras". Each item is 22 pixels high, the separators a little less.
cameras_menu() {
    local offset
    case "$1" in
    "Start camera") offset=34 ;;
    "Stop camera") offset=78 ;;
    "Add new camera...") offset=102 ;;
    "Remove camera list") offset=124 ;;
    *) fail "no such menu item in this test: $1" ;;
    esac
    open_cameras_menu
    xdotool mousemove $((mx + 60)) $((my + offset)) click 1
    sleep 0.4
}

# "Cameras" > "Start camera" > its first item: the submenu is the popup further right.
start_first_camera() {
    local id sx=-1 sy=0
    cameras_menu "Start camera"
    for id in $(visible_windows); do
        [ "$id" = "$window" ] && continue
        eval "$(xdotool getwindowgeometry --shell "$id")"
        [ "$X" -gt "$sx" ] && sx="$X" sy="$Y"
    done
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$sx" -gt "$mx" ] || fail "the Start camera submenu did not open: $(shot submenu)"
    xdotool mousemove $((sx + 30)) $((sy + 10)) click 1
    sleep 1.5
}

click_button() {
    case "$1" in
    Snap) xdotool mousemove $((X + 247 + 40)) $((top + 316 + 16)) click 1 ;;
    Snap+Save) xdotool mousemove $((X + 338 + 40)) $((top + 316 + 16)) click 1 ;;
    esac
}

close_program() {
    local status=0
    xdotool windowfocus "$window" key alt+F4
    for _ in $(seq 100); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app_pid" 2>/dev/null && fail "stillframe did not end when its window was closed"
    # The exit status of a program that is not this script's child cannot be read.
    [ -n "$app_detached" ] || wait "$app_pid" || status=$?
    app_pid=""
    [ "$status" -eq 0 ] || fail "stillframe ended with status $status"
}

# The program's Settings.txt ($work/Settings.txt, or the file given third) holds exactly the
# given bytes (a printf format); `what` names the step.
settings_are() {
    local what="$2" file="${3:-$work/Settings.txt}"
    printf "$1" >"$work/settings.expected"
    [ -f "$file" ] || fail "Settings.txt does not exist ($what)"
    cmp -s "$file" "$work/settings.expected" ||
        fail "Settings.txt is wrong ($what): $(od -c "$file" | head -n 4)," \
            "expected $(od -c "$work/settings.expected" | head -n 4)"
    echo "Settings.txt is right ($what)"
}

# Closes every message box in front of the main window with Enter.
close_message() {
    local id
    for id in $(visible_windows); do
        [ "$id" = "$window" ] || xdotool windowfocus "$id" key Return
    done
    wait_for_windows 1 >/dev/null
}

# How much (per mille) the screen region `crop` (WxH+X+Y) changes between two screenshots taken
# `seconds` apart, named `name`-1 and `name`-2.
change_between_shots() {
    local first second
    first="$(shot "$1-1")"
    sleep "$2"
    second="$(shot "$1-2")"
    /usr/bin/convert "$first" "$second" -crop "$3" +repage -compose difference -composite \
        -format '%[fx:int(1000*mean)]' info:
}

# "Snap+Save", then in the save dialog (photographed as `shot`) either `typed` (a path without
# its extension) typed over the offered name, or without it the offered name taken with Enter.
# Waits (up to 5 s) for `file` and checks that it is the camera's 640 x 480 picture as a JPEG of
# quality 70.
snap_save() {
    local file="$1" dialog="$2" typed="${3:-}" info
    click_button Snap+Save
    wait_for_windows 2 >/dev/null
    sleep 0.7
    shot "$dialog" >/dev/null
    if [ -n "$typed" ]; then
        xdotool key ctrl+a
        xdotool type --delay 15 "$typed"
    fi
    xdotool key Return
    wait_for_windows 1 >/dev/null
    for _ in $(seq 50); do
        [ -s "$file" ] && break
        sleep 0.1
    done
    [ -s "$file" ] || fail "no $file was written: $(ls "$(dirname "$file")")"
    info="$(/usr/bin/identify -format '%m %w %h %Q' "$file" 2>&1)" ||
        fail "$(basename "$file") does not decode: $info"
    [ "$info" = "JPEG 640 480 70" ] ||
        fail "$(basename "$file") is '$info', expected 'JPEG 640 480 70'"
    echo "$(basename "$file") decodes: $info"
}
