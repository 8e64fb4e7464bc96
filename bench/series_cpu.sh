#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Stillframe developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The CPU a series costs, on a fake USB camera (YUYV 640x480, 30 fps) under the real v4l2src:
#  1. `stillframe --every 1` against `fswebcam --loop 1` (which opens the camera again for each
#     shot) on the same kind of fake camera, each for BENCH_SECONDS (default 600), one after the
#     other; the CPU time of each process (user + system, less the fake camera's frame threads) over the
#     run, and the ratio;
#  2. `stillframe --every 60` between its shots, the camera stopped: the CPU used over
#     IDLE_SECONDS (default 120) after its first picture, as a share of one core.
# Usage: bench/series_cpu.sh [BUILD_DIR], with BENCH_SECONDS and IDLE_SECONDS in the environment.
set -euo pipefail
. "$(dirname "$0")/../tests/lib.sh"
build="$(realpath "${1:-build}")"
seconds="${BENCH_SECONDS:-600}"
idle="${IDLE_SECONDS:-120}"
app="$build/app/stillframe"
fake="$build/tests/fakecam/libfakecam.so"
command -v fswebcam >/dev/null || { echo "fswebcam is missing" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/series-cpu-XXXXXX")"
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fake_camera_environment "$work" "$build"
mkdir -p "$work/ours" "$work/theirs"
fake_camera cam 'card=USB Camera' 'formats=YUYV:640x480@30'

# A process's CPU time in clock ticks, its waited-for children included (fields 14 to 17).
ticks() { awk '{ print $14 + $15 + $16 + $17 }' "/proc/$1/stat"; }
hz="$(getconf CLK_TCK)"
# The fake camera's frame threads ("fakecam-frames") are the camera's work, not the program's:
# their CPU ticks, read every 50 ms while they live, are taken off the process's (as the
# README's other figures do). A thread that lives less than 50 ms is missed: counted for
# the program, which favours neither side much.
watch_fake_threads() {
  while kill -0 "$1" 2>/dev/null; do
    for stat in /proc/"$1"/task/*/stat; do
      awk '$2 == "(fakecam-frames)" { print FILENAME, $14 + $15 }' "$stat" 2>/dev/null || true
    done
    sleep 0.05
  done >"$2"
}
fake_ticks() { awk '{ if ($2 > seen[$1]) seen[$1] = $2 } END { for (t in seen) n += seen[t]; print n + 0 }' "$1"; }
# Runs "$@" in the background for $1 seconds, then prints its CPU time in ticks, less its fake
# camera threads'.
cpu_for() {
  local length="$1"
  shift
  LD_PRELOAD="$fake" "$@" >/dev/null 2>"$work/err" &
  pid=$!
  watch_fake_threads "$pid" "$work/fake.$pid" &
  local watcher=$!
  sleep "$length"  # the length of the measured run, not a wait for a condition
  local used
  used="$(ticks "$pid")"
  kill -TERM "$pid"
  wait "$pid" || true
  wait "$watcher" || true
  echo $((used - $(fake_ticks "$work/fake.$pid")))
  pid=""
}

ours="$(cpu_for "$seconds" "$app" --camera "USB Camera" --every 1 --into "$work/ours" \
  --name 'ours-%H%M%S.jpg')"
theirs="$(cpu_for "$seconds" fswebcam -q -d "$FAKECAM_DIR/cam" -r 640x480 --no-banner --loop 1 \
  "$work/theirs/theirs-%H%M%S.jpg")"
written="$(ls "$work/ours" | wc -l)" taken="$(ls "$work/theirs" | wc -l)"
awk -v o="$ours" -v t="$theirs" -v s="$seconds" -v hz="$hz" -v w="$written" -v k="$taken" 'BEGIN {
  printf "--every 1 for %d s: %.2f s of CPU (%.2f %% of a core), %d pictures; fswebcam --loop 1: %.2f s (%.2f %%), %d pictures; ratio %.2f\n",
    s, o / hz, 100 * o / hz / s, w, t / hz, 100 * t / hz / s, k, (t ? o / t : 0) }'

# Between the shots of --every 60: the camera stopped.
LD_PRELOAD="$fake" "$app" --camera "USB Camera" --every 60 --into "$work/ours" \
  --name 'idle-%H%M%S.jpg' >"$work/idle.out" 2>"$work/err" &
pid=$!
wait_until 70 "a picture from --every 60" test -s "$work/idle.out"
sleep 2  # the shot's own work ends
start="$(ticks "$pid")"
sleep "$idle"  # the length of the measured run
end="$(ticks "$pid")"
awk -v a="$start" -v b="$end" -v s="$idle" -v hz="$hz" 'BEGIN {
  printf "--every 60 between shots: %.3f %% of a core over %d s (the shots in it included)\n", 100 * (b - a) / hz / s, s }'
