#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Stillframe developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Against what users run instead: whole-process CPU of stillframe showing the test camera at
# 1280x720, 30 fps, in its pane, and of a plain GStreamer preview of the same source
# (videotestsrc ! videoconvert ! videoscale ! ximagesink in a window of the pane's size), both on
# one virtual X server, taking turns for SECONDS each (default 20) over three rounds; prints each
# side's share of a core and the median ratio.
# Usage: bench/plain_preview.sh [SECONDS] [BUILD_DIR]
set -euo pipefail
seconds="${1:-20}"
build="${2:-build}"
cd "$(dirname "$0")/.."
app="$(realpath "$build/app/stillframe")"
for tool in Xvfb gst-launch-1.0; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done
work="$(mktemp -d)"
display=":$((200 + RANDOM % 300))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
export DISPLAY="$display"
sleep 1

# The camera list remembers the test camera, and its profile the 1280x720 format.
printf '#FALSE#\r\n0\r\n"Test Pattern Camera"\r\n' >"$work/Settings.txt"
mkdir -p "$work/config/stillframe"
printf '[Test%%20Pattern%%20Camera]\nformat=1280x720@30/1:YUY2\n' >"$work/config/stillframe/cameras.ini"

# CPU seconds (user + system) the process has used so far.
cpu_seconds() {
  awk -v hz="$(getconf CLK_TCK)" '{ print ($14 + $15) / hz }' "/proc/$1/stat"
}

# Runs a command for the measurement span after a warm-up; prints its share of a core.
measure() {
  "$@" >"$work/log" 2>&1 &
  local pid=$! before after
  sleep 3
  kill -0 "$pid" 2>/dev/null || { cat "$work/log" >&2; echo "it ended early: $*" >&2; exit 1; }
  before="$(cpu_seconds "$pid")"
  sleep "$seconds"
  after="$(cpu_seconds "$pid")"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  awk -v a="$after" -v b="$before" -v s="$seconds" 'BEGIN { printf "%.4f\n", (a - b) / s }'
}

stillframe() {
  cd "$work" && exec env QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" GST_DEBUG=stillframe:4 "$app"
}

# The pane's drawing area at 96 DPI: the preview is 322 pixels wide, its video 320 inside the thin
# frame, and as high as the 16:9 picture needs.
pane_width=320
pane_height=180

ratios=()
for round in 1 2 3; do
  ours="$(measure stillframe)"
  [ "$round" -gt 1 ] || grep -o 'Test Pattern Camera starts as .*' "$work/log" || true
  plain="$(measure gst-launch-1.0 -q videotestsrc is-live=true \
    ! video/x-raw,format=YUY2,width=1280,height=720,framerate=30/1 ! videoconvert ! videoscale \
    ! video/x-raw,width="$pane_width",height="$pane_height" ! ximagesink)"
  ratio="$(awk -v o="$ours" -v p="$plain" 'BEGIN { printf "%.2f", o / p }')"
  ratios+=("$ratio")
  echo "round $round: stillframe $(awk -v o="$ours" 'BEGIN { printf "%.1f", o * 100 }')% of a core," \
    "plain preview in a ${pane_width}x${pane_height} window $(awk -v p="$plain" 'BEGIN { printf "%.1f", p * 100 }')%, ratio $ratio"
done
median="$(printf '%s\n' "${ratios[@]}" | sort -n | sed -n 2p)"
echo "test camera 1280x720 30 fps, whole process against a plain GStreamer preview: median ratio $median"
