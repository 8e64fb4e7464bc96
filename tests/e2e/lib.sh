# SPDX-FileCopyrightText: 2026 Stillframe developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Shared by the end-to-end scripts (sourced, not run): a virtual X server (or, after
# e2e_start_wayland, a headless Weston), a private session bus with the accessibility bus on it
# and the accessibility driver (atspi.py) talking to it, all in a new temporary folder; the program started and found there; bounded waits on conditions; the
# checks of files. The checks of screenshots are in pictures.sh.
#
# After e2e_start: $work is the temporary folder, DISPLAY and DBUS_SESSION_BUS_ADDRESS point at
# the script's own server and bus, and HOME is the empty folder $work/home, so the program never
# reads or writes the real user's folders. A script sets $app_pid when it starts the program
# (start_program does), so that the clean-up ends it, and sets $app_detached when the program is
# not its child (started through a desktop launcher). On failure the folder is kept and its path
# printed, so its screenshots and logs can be looked at.

e2e_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$e2e_dir/pictures.sh"

skip() {
    echo "SKIP: $*"
    exit 77
}

# The AT-SPI bus launcher of at-spi2-core lives in the library-executables folder.
atspi_bus_launcher=""
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    [ -x "$candidate" ] && atspi_bus_launcher="$candidate" && break
done

e2e_require_tools() {
    command -v Xvfb >/dev/null || skip "Xvfb is not installed"
    command -v xdotool >/dev/null || skip "xdotool is not installed"
    e2e_require_common_tools
}

e2e_require_wayland_tools() {
    command -v weston >/dev/null && command -v weston-screenshooter >/dev/null ||
        skip "Weston is not installed"
    [ -n "$(find /usr/lib -path '*/qt6/plugins/platforms/libqwayland-generic.so' -print -quit)" ] ||
        skip "Qt's Wayland platform (qt6-wayland) is not installed"
    e2e_require_common_tools
}

e2e_require_common_tools() {
    [ -x /usr/bin/import ] && [ -x /usr/bin/convert ] && [ -x /usr/bin/identify ] ||
        skip "ImageMagick is not installed"
    command -v dbus-daemon >/dev/null && command -v dbus-send >/dev/null ||
        skip "dbus-daemon or dbus-send is not installed"
    [ -n "$atspi_bus_launcher" ] || skip "at-spi2-core (the accessibility bus) is not installed"
    /usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
        skip "Python's AT-SPI bindings (python3-gi, gir1.2-atspi-2.0) are not installed"
}

work=""
home=""
xvfb_pid=""
weston_pid=""
session_bus_pid=""
atspi_bus_pid=""
app_pid=""
ending_pid=""
app_detached=""
e2e_failed=""

stop_process() {
    [ -n "$1" ] || return 0
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

e2e_cleanup() {
    # A detached program is not this script's child: it cannot be waited for.
    for pid in "$app_pid" "$ending_pid"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    done
    stop_process "${UI_PID:-}"
    stop_process "$atspi_bus_pid"
    stop_process "$session_bus_pid"
    stop_process "$xvfb_pid"
    stop_process "$weston_pid"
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
    # What the program showed at that moment, from its accessibility tree.
    if [ -n "${UI_PID:-}" ] && [ -n "$app_pid" ]; then
        { echo tree >&"${UI[1]}" && IFS= read -r -t 10 _ <&"${UI[0]}"; } 2>/dev/null || true
    fi
    for log in "$work"/*.log; do
        [ -s "$log" ] && { echo "--- $(basename "$log")"; tail -n 60 "$log"; }
    done
    exit 1
}

# Runs `check...` until it succeeds, for at most `seconds`; then fails, saying what was awaited
# and the last $problem the check left. The program ending meanwhile fails at once.
wait_until() {
    local seconds="$1" what="$2" deadline
    shift 2
    deadline=$((${EPOCHREALTIME/./} + seconds * 1000000))
    problem=""
    until "$@"; do
        [ "${EPOCHREALTIME/./}" -lt "$deadline" ] ||
            fail "waited $seconds s for $what${problem:+: $problem}"
        if [ -n "$app_pid" ] && ! kill -0 "$app_pid" 2>/dev/null; then
            fail "stillframe ended while waiting for $what"
        fi
        sleep 0.05
    done
}

# Makes $work, starts Xvfb on a free display, the session bus, the accessibility bus and the
# driver. Not -displayfd: two servers started at once can both take the lowest free number, and
# the first to end removes the other's socket. A display picked at random from a wide range is
# taken only if its lock file is this server's.
e2e_start() {
    e2e_make_folder
    start_x_server
    start_buses
    e2e_start_driver xcb
}

# The same on a headless Weston instead of Xvfb, with no X server at all: the program runs as a
# native Wayland client (screenshots through weston-screenshooter, which needs --debug).
e2e_start_wayland() {
    e2e_make_folder
    unset DISPLAY
    start_weston
    start_buses
    e2e_start_driver wayland
}

e2e_make_folder() {
    work="$(mktemp -d "${TMPDIR:-/tmp}/stillframe-e2e-XXXXXX")"
    trap e2e_cleanup EXIT
    home="$work/home"
    mkdir "$home"
    export HOME="$home"
    unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
}

e2e_start_driver() {
    # The program's accessibility tree is published whether or not a screen reader runs.
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM="$1"
    coproc UI { exec /usr/bin/python3 "$e2e_dir/atspi.py" 2>>"$work/atspi.log"; }
}

# Weston on its headless back end in a runtime folder of this script's own, so that its socket
# name cannot meet another compositor's. No panel (its clock would change the screen) and one
# plain background colour, so that what changes on the screen is the program's.
start_weston() {
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    printf '[core]\nidle-time=0\n[shell]\npanel-position=none\nlocking=false\nbackground-color=0xff203040\n' \
        >"$work/weston.ini"
    weston --backend=headless-backend.so --use-pixman --debug --socket=wayland-e2e \
        --width=1024 --height=768 --config="$work/weston.ini" >"$work/weston.log" 2>&1 &
    weston_pid=$!
    wait_until 10 "Weston's socket" weston_answers
    kill -0 "$weston_pid" 2>/dev/null || fail "Weston did not start"
    export WAYLAND_DISPLAY=wayland-e2e
}

# True once Weston listens or has ended.
weston_answers() {
    [ -S "$XDG_RUNTIME_DIR/wayland-e2e" ] || ! kill -0 "$weston_pid" 2>/dev/null
}

start_x_server() {
    local display
    for display in $(shuf -i 100-999 -n 20); do
        [ -e "/tmp/.X$display-lock" ] && continue
        # -noreset: without it the server resets as its last client leaves, and a program started
        # right then (the launcher test starts one after closing the other) cannot connect.
        Xvfb ":$display" -screen 0 1024x768x24 -dpi 96 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
        xvfb_pid=$!
        wait_until 5 "Xvfb's socket" x_server_answers "$display"
        if kill -0 "$xvfb_pid" 2>/dev/null &&
            [ "$(tr -d ' \n' <"/tmp/.X$display-lock" 2>/dev/null)" = "$xvfb_pid" ]; then
            DISPLAY=":$display"
            export DISPLAY
            return 0
        fi
        stop_process "$xvfb_pid"
    done
    xvfb_pid=""
    fail "Xvfb did not start"
}

# True once the server listens or has ended (the display was taken meanwhile).
x_server_answers() {
    [ -S "/tmp/.X11-unix/X$1" ] || ! kill -0 "$xvfb_pid" 2>/dev/null
}

# A session bus of this script's own, and on it the accessibility bus that the program publishes
# its tree on and the driver reads.
start_buses() {
    dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/session-bus" \
        >"$work/session-bus.log" 2>&1 &
    session_bus_pid=$!
    wait_until 10 "the session bus" test -S "$work/session-bus"
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/session-bus"
    "$atspi_bus_launcher" --launch-immediately >"$work/atspi-bus.log" 2>&1 &
    atspi_bus_pid=$!
    wait_until 10 "the accessibility bus" accessibility_bus_answers
}

# Asked whether the launcher holds its name yet, the bus answers without starting a launcher of
# its own as a call to the name would.
accessibility_bus_answers() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}

# Asks the driver (atspi.py, where the commands are described); its answer's words are in
# $said. A command it could not carry out fails the test with the driver's words.
ui() {
    local answer
    [ -n "${UI_PID:-}" ] || fail "the accessibility driver has ended (asked: $*)"
    printf '%q ' "$@" >&"${UI[1]}"
    echo >&"${UI[1]}"
    IFS= read -r -t 60 answer <&"${UI[0]}" || fail "the accessibility driver did not answer: $*"
    case "$answer" in
    ok*) said="${answer#ok}" said="${said# }" ;;
    *) fail "${answer#error }" ;;
    esac
}

# Starts the program in $work with `env` assignments given, its output in app.log, and waits
# until its main window shows; see find_window.
start_program() {
    (cd "$work" && exec env "$@" "$app") >>"$work/app.log" 2>&1 &
    app_pid=$!
    find_window
}

# Finds the program of $app_pid in the accessibility tree once its main window shows, and reads
# where things are on the screen: the main window at $X, $Y, $WIDTH x $HEIGHT; the inner top left
# corners of the framed panes under the captions "Preview" ($preview_x, $preview_y) and
# "Snapshot" ($snapshot_x, $snapshot_y).
find_window() {
    local box
    ui attach "$app_pid"
    ui extents
    read -r X Y WIDTH HEIGHT <<<"$said"
    ui pane Preview
    read -r -a box <<<"$said"
    preview_x=$((box[0] + 1)) preview_y=$((box[1] + 1))
    ui pane Snapshot
    read -r -a box <<<"$said"
    snapshot_x=$((box[0] + 1)) snapshot_y=$((box[1] + 1))
}

# Alt+F4 to the main window (its control menu's Close) must end the program with status 0.
close_program() {
    local status=0 window
    ui expect-windows 1
    window="$(xdotool search --onlyvisible --pid "$app_pid" | head -n 1)"
    [ -n "$window" ] || fail "the X server shows no window of process $app_pid"
    xdotool windowfocus "$window" key alt+F4
    # The program is meant to end now: the wait must not fail on that.
    ending_pid="$app_pid" app_pid=""
    wait_until 10 "stillframe to end after its window was closed" program_ended "$ending_pid"
    # The exit status of a program that is not this script's child cannot be read.
    [ -n "$app_detached" ] || wait "$ending_pid" || status=$?
    ending_pid=""
    [ "$status" -eq 0 ] || fail "stillframe ended with status $status"
}

program_ended() {
    ! kill -0 "$1" 2>/dev/null
}

# The program's Settings.txt ($work/Settings.txt, or the file given third) holds exactly the
# given bytes (a printf format) now; `what` names the step.
settings_are() {
    settings_hold "$@" || fail "$problem"
    echo "Settings.txt is right ($2)"
}

# The same, waiting (up to 10 s) for the program to write them.
settings_become() {
    wait_until 10 "Settings.txt to be right ($2)" settings_hold "$@"
    echo "Settings.txt is right ($2)"
}

settings_hold() {
    local file="${3:-$work/Settings.txt}"
    printf "$1" >"$work/settings.expected"
    if [ ! -f "$file" ]; then
        problem="Settings.txt does not exist ($2)"
        return 1
    fi
    cmp -s "$file" "$work/settings.expected" && return 0
    problem="Settings.txt is wrong ($2): $(od -c "$file" | head -n 4), expected \
$(od -c "$work/settings.expected" | head -n 4)"
    return 1
}

# Waits until Settings.txt is gone: `what` names the step.
settings_gone() {
    wait_until 10 "Settings.txt to be deleted ($1)" test ! -e "$work/Settings.txt"
    echo "there is no Settings.txt ($1)"
}

# The message box in front says `text` (somewhere in it); closes it with its button.
message_says() {
    ui message
    eval "said=($said)"
    [[ "${said[0]}" == *"$1"* ]] || fail "the message box says \"${said[0]}\", not \"$1\""
    echo "the message box said: ${said[0]}"
}

# "Snap+Save" to `file`: in the save dialog either `typed` (a path without its extension) over
# the offered name, or without it the offered name taken.
snap_save() {
    ui press Snap+Save
    if [ -n "${2:-}" ]; then ui save "$2"; else ui save; fi
    saved_jpeg_is_right "$1"
}

# Waits for `file` and checks that it is the camera's 640 x 480 picture as a JPEG of quality 70.
saved_jpeg_is_right() {
    local file="$1" info
    wait_until 10 "$file to be written" file_written "$file"
    info="$(/usr/bin/identify -format '%m %w %h %Q' "$file" 2>&1)" ||
        fail "$(basename "$file") does not decode: $info"
    [ "$info" = "JPEG 640 480 70" ] ||
        fail "$(basename "$file") is '$info', expected 'JPEG 640 480 70'"
    echo "$(basename "$file") decodes: $info"
    info="$(exiftool -s3 -Software -Model "$file" | tr '\n' '/')"
    [[ "$info" == "Stillframe "?*/?*/ ]] ||
        fail "$(basename "$file") has EXIF Software/Model '$info', expected Stillframe's and a camera"
}

file_written() {
    problem="the folder holds: $(ls "$(dirname "$1")" | tr '\n' ' ')"
    [ -s "$1" ]
}
