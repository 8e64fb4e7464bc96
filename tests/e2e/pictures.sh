# SPDX-FileCopyrightText: 2026 Stillframe developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Screenshots of the virtual X server and what the end-to-end scripts check in them: the test
# pattern's colour bars, a picture that moves, an empty pane, a window that has been drawn.
# Sourced by lib.sh, whose wait_until, fail, ui and pane positions these use. A check that
# returns false leaves its reason in $problem.

# The whole screen as $work/`name`.png; prints the file's name.
shot() {
    if [ -n "$weston_pid" ]; then
        # The shooter names its file after the time, to the second: each shot gets a folder.
        rm -rf "$work/shooter" && mkdir "$work/shooter"
        (cd "$work/shooter" && weston-screenshooter) >>"$work/screenshooter.log" 2>&1
        mv "$work"/shooter/wayland-screenshot-*.png "$work/$1.png"
    else
        /usr/bin/import -window root "$work/$1.png"
    fi
    echo "$work/$1.png"
}

# Whether one row of a screenshot crosses the seven colour bars of the test pattern (white,
# yellow, cyan, green, magenta, red, blue, each channel either lit or dark) in a pane whose inner
# left edge is `left` and whose inner width is 320 pixels; $problem says which bar is wrong.
shows_bars() {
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
            if { [ "${lit[$bar]:$c:1}" = 1 ] && [ "$value" -lt 150 ]; } ||
                { [ "${lit[$bar]:$c:1}" = 0 ] && [ "$value" -gt 90 ]; }; then
                problem="bar $bar of the $pane is ${seen[$bar]} ($image)"
                return 1
            fi
        done
    done
    echo "the $pane shows the colour bars: ${seen[*]}"
}

# An image (a saved JPEG scaled to 320 pixels wide) shows the bars along its row 60.
image_shows_bars() {
    shows_bars "$1" 0 60 "$2" || fail "$problem"
}

# Waits until a pane shows the bars, along its row 60: `pane` preview or snapshot, screenshots
# named `name`-N, `what` the step. The screenshot that shows them is $bars_image.
wait_for_bars() {
    local pane="$1" name="$2" what="$3"
    tries=0
    wait_until 10 "the $pane to show the colour bars ($what)" pane_shows_bars "$pane" "$name"
}

pane_shows_bars() {
    local x="${1}_x" y="${1}_y"
    tries=$((tries + 1))
    bars_image="$(shot "$2-$tries")"
    shows_bars "$bars_image" "${!x}" $((${!y} + 59)) "$1 ($2)"
}

# Waits until the screen region `crop` (WxH+X+Y) has changed by `least` per mille from a first
# screenshot; prints the change. Screenshots are named `name`-N.
wait_for_change() {
    local name="$1" crop="$2" least="$3" what="$4"
    first_shot="$(shot "$name-0")"
    tries=0
    wait_until 10 "$what" region_changed "$name" "$crop" "$least"
    echo "$what: changed by $change/1000"
}

region_changed() {
    local second
    tries=$((tries + 1))
    second="$(shot "$1-$tries")"
    change="$(/usr/bin/convert "$first_shot" "$second" -crop "$2" +repage \
        -compose difference -composite -format '%[fx:int(1000*mean)]' info:)"
    problem="the last change was $change/1000 at $2"
    [ "$change" -ge "$3" ]
}

# Whether the preview is one plain colour (no camera) above the line that says what to do at
# its middle: `name` of the screenshot.
preview_is_plain() {
    local image spread
    image="$(shot "$1")"
    spread="$(/usr/bin/convert "$image" -crop "300x90+$((preview_x + 9))+$((preview_y + 9))" \
        +repage -colorspace gray -format '%[fx:int(1000*standard_deviation)]' info:)"
    problem="grey spread $spread/1000 in $image"
    [ "$spread" -le 20 ]
}

# Waits until the preview is plain: `what` names the step.
wait_for_plain_preview() {
    wait_until 10 "the preview to be empty ($1)" preview_is_plain "plain-${1// /-}"
    echo "the preview is empty ($1)"
}

# Takes the screenshot `name` once the item at `path` (or without one, the window in front) has
# been drawn: its rectangle is no longer one plain colour. The image is $drawn_image.
shot_when_drawn() {
    local name="$1" box
    shift
    ui extents "$@"
    read -r -a box <<<"$said"
    drawn_crop="${box[2]}x${box[3]}+${box[0]}+${box[1]}"
    wait_until 10 "${*:-the window in front} to be drawn" region_drawn "$name"
    drawn_image="$work/$name.png"
}

region_drawn() {
    local spread
    spread="$(/usr/bin/convert "$(shot "$1")" -crop "$drawn_crop" +repage -colorspace gray \
        -format '%[fx:int(1000*standard_deviation)]' info:)"
    problem="grey spread $spread/1000"
    [ "$spread" -gt 20 ]
}
