# Shared by the end-to-end scripts (sourced, not run): a virtual X server in a new temporary
# folder, the program's windows found by process id, and the colour-bar check of a screenshot.
#
# After e2e_start: $work is the temporary folder, DISPLAY points at the server. A script sets
# $app_pid when it starts the program, so that the clean-up ends it. On failure the folder is
# kept and its path printed, so its screenshots and logs can be looked at.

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
xvfb_pid=""
app_pid=""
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

# Makes $work and starts Xvfb on a display it picks itself (it writes the number to fd 3).
e2e_start() {
    work="$(mktemp -d "${TMPDIR:-/tmp}/stillframe-e2e-XXXXXX")"
    trap e2e_cleanup EXIT
    Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp 3>"$work/display" \
        >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || fail "Xvfb did not start"
    DISPLAY=":$(tr -d '\n' <"$work/display")"
    export DISPLAY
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
