#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Stillframe developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# A soak of `stillframe --every` on a fake USB camera (YUYV 640x480, 30 fps) under the real
# v4l2src: SHOTS pictures at INTERVAL seconds, with UNPLUGS unplug/replug cycles, BUSY episodes
# (the camera plugged back in busy) and FULL disk-full episodes (a small tmpfs filled up; left
# out when this machine does not let the script mount one), spread over the run. Then:
#   every picture in the folder is a whole JPEG (identify), and as many as the series printed
#   (less those --keep deleted);
#   the shots missed in the series' closing line equal the sum of what its event lines said;
#   each fault was logged, and the series went on after it;
#   the series' file descriptors end where they were after its first fault of each kind, and its
#   memory grows by less than RSS_LIMIT_KIB: its private memory (RssAnon) from that same point,
#   when every kind of fault has started its threads and its allocator has given each of them
#   room for a frame. The growth from the first pictures is printed too, with the private
#   memory after each fault, so a climb that does not level off shows.
# The issue's figures: SHOTS=20000 UNPLUGS=20 BUSY=5 FULL=5 INTERVAL=0.05 (about 20 minutes);
# the test suite runs a short one (tests/CMakeLists.txt, commands_series_soak).
# Usage: bench/series_soak.sh [BUILD_DIR], with SHOTS, UNPLUGS, BUSY, FULL, INTERVAL, KEEP and
# RSS_LIMIT_KIB in the environment.
set -euo pipefail
build="$(realpath "${1:-build}")"
shots="${SHOTS:-20000}" unplugs="${UNPLUGS:-20}" busy="${BUSY:-5}" full="${FULL:-5}"
interval="${INTERVAL:-0.05}" keep="${KEEP:-3000}" rss_limit="${RSS_LIMIT_KIB:-2048}"
app="$build/app/stillframe"
# The fake camera as the test environment gives it for the program alone (after a sanitizer's
# runtime: tests/lib.sh), else the build's.
fake="${FAKECAM_PRELOAD:-$build/tests/fakecam/libfakecam.so}"
fail() { echo "FAIL: $*" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/series-soak-XXXXXX")"
series_pid=""
mounted=""
cleanup() {
  if [ -n "$series_pid" ]; then kill -KILL "$series_pid" 2>/dev/null || true; wait "$series_pid" 2>/dev/null || true; fi
  [ -z "$mounted" ] || umount "$mounted" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export FAKECAM_DIR="$work/cams" FAKECAM_HIDE_REAL_CAMERAS=1
export GST_PLUGIN_PATH="$build/tests/fakecam/gst-plugins" GST_REGISTRY="$work/registry.bin"
export GST_REGISTRY_FORK=no
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
unset DBUS_SESSION_BUS_ADDRESS JOURNAL_STREAM
mkdir -p "$FAKECAM_DIR" "$HOME" "$work/pictures" && mkdir -m 700 "$XDG_RUNTIME_DIR"
conf='card=USB Camera\nformats=YUYV:640x480@30\n'
printf "$conf" >"$FAKECAM_DIR/cam.conf"
ln -s /dev/null "$FAKECAM_DIR/cam"

# The pictures on a small tmpfs of their own when it can be mounted: the disk-full episodes
# need one. Big enough for what --keep holds and some.
pictures="$work/pictures"
if [ "$full" -gt 0 ]; then
  if mount -t tmpfs -o size=$(((keep < shots ? keep : shots) * 40 + 8192))k tmpfs "$pictures" 2>/dev/null; then
    mounted="$pictures"
  else
    echo "no disk-full episodes: this machine does not let the script mount a tmpfs"
    full=0
  fi
fi

: >"$work/out"
LD_PRELOAD="$fake" "$app" --camera "USB Camera" --every "$interval" --into "$pictures" \
  --name 'soak-%Y%m%d-%H%M%S.jpg' --keep "$keep" --min-free 0 \
  >"$work/out" 2>"$work/log" &
series_pid=$!

printed() { wc -l <"$work/out"; }
# Waits at most $1 seconds for "$@" (after the description $2).
wait_until() {
  local seconds="$1" what="$2"
  shift 2
  local end=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || fail "waited ${seconds} s for $what; the log ends: $(tail -n 5 "$work/log")"
    kill -0 "$series_pid" 2>/dev/null || fail "the series ended: $(tail -n 5 "$work/log")"
    sleep 0.05
  done
}
at_least() { [ "$(printed)" -ge "$1" ]; }
logged() { [ "$(grep -c -- "$1" "$work/log")" -ge "$2" ]; }
# The fewest descriptors over a second: a picture being written or the camera's start holds a
# few for a moment.
fds() {
  local fewest=100000 n
  for _ in $(seq 20); do
    n="$(ls "/proc/$series_pid/fd" | wc -l)"
    [ "$n" -lt "$fewest" ] && fewest="$n" && ls -l "/proc/$series_pid/fd" | sed 's/.* -> //' | sort >"$work/fds.$1"
    sleep 0.05
  done
  echo "$fewest"
}
rss() { awk '/^VmRSS/ { print $2 }' "/proc/$series_pid/status"; }
anon() { awk '/^RssAnon/ { print $2 }' "/proc/$series_pid/status"; }

wait_until 30 "the first pictures" at_least 20
fds_start="$(fds start)" rss_start="$(rss)" anon_first="$(anon)" anon_start="$(anon)"
trail="$anon_first"
fds_first="$fds_start"

# The faults, spread evenly over the shots.
# Taken in turns (an unplug, a busy camera, a full disk, again), so each kind comes early.
faults=()
left_unplug="$unplugs" left_busy="$busy" left_full="$full"
while [ $((left_unplug + left_busy + left_full)) -gt 0 ]; do
  [ "$left_unplug" -gt 0 ] && faults+=(unplug) && left_unplug=$((left_unplug - 1))
  [ "$left_busy" -gt 0 ] && faults+=(busy) && left_busy=$((left_busy - 1))
  [ "$left_full" -gt 0 ] && faults+=(full) && left_full=$((left_full - 1))
done
kinds=$(((unplugs > 0) + (busy > 0) + (full > 0)))
went=0 back=0 full_logged=0 busy_logged=0
for ((f = 0; f < ${#faults[@]}; f++)); do
  wait_until 600 "picture $(((f + 1) * shots / (${#faults[@]} + 1)))" \
    at_least $(((f + 1) * shots / (${#faults[@]} + 1)))
  case "${faults[$f]}" in
    unplug | busy)
      rm "$FAKECAM_DIR/cam"
      went=$((went + 1))
      wait_until 20 "the unplug to be logged" logged 'the camera "USB Camera" went' "$went"
      if [ "${faults[$f]}" = busy ]; then
        printf "${conf}fail=busy_sfmt\n" >"$FAKECAM_DIR/cam.conf"
        ln -s /dev/null "$FAKECAM_DIR/cam"
        busy_logged=$((busy_logged + 1))
        wait_until 20 "the busy camera to be logged" logged 'is busy; tried again' "$busy_logged"
        busy_logged="$(grep -c 'is busy; tried again' "$work/log")"
        printf "$conf" >"$FAKECAM_DIR/cam.conf"
      else
        ln -s /dev/null "$FAKECAM_DIR/cam"
      fi
      back=$((back + 1))
      wait_until 20 "the return to be logged" logged 'is back after' "$back"
      ;;
    full)
      dd if=/dev/zero of="$pictures/filler" bs=64k 2>/dev/null || true
      full_logged=$((full_logged + 1))
      wait_until 20 "the full disk to be logged" logged 'the disk is full' "$full_logged"
      full_logged="$(grep -c 'the disk is full' "$work/log")"
      rm "$pictures/filler"
      ;;
  esac
  before="$(printed)"
  wait_until 20 "pictures after the ${faults[$f]}" at_least $((before + 3))
  # The first faults open, once, what every later one reuses (an inotify descriptor and an
  # eventfd of GLib's): the count to hold is the one after the first fault of each kind.
  if [ "$f" -eq $((kinds - 1)) ]; then fds_start="$(fds start)" anon_start="$(anon)"; fi
  trail+=" $(anon)"
done
wait_until 600 "$shots pictures" at_least "$shots"
fds_end="$(fds end)" rss_end="$(rss)" anon_end="$(anon)"
kill -TERM "$series_pid"
status=0
wait "$series_pid" || status=$?
series_pid=""
[ "$status" -eq 0 ] || fail "the series ended with $status on SIGTERM"

written="$(printed)"
closing="$(tail -n 1 "$work/log")"
[[ "$closing" =~ ([0-9]+)\ pictures?\ written,\ ([0-9]+)\ shots?\ missed$ ]] ||
  [[ "$closing" =~ stopped\ by\ SIGTERM ]] || fail "the log does not close with a count: $closing"
said_written="${BASH_REMATCH[1]:-$written}" said_missed="${BASH_REMATCH[2]:-0}"
[ "$said_written" -eq "$written" ] || fail "the log says $said_written written, the series printed $written"
# Every missed shot is said once: skipped for lateness, missed while the camera was away or
# while paused, or one shot skipped with nothing written or no snapshot.
summed="$(grep -oE '([0-9]+) shots? (skipped: their time passed|missed while it was away|missed while paused)' "$work/log" |
  awk '{ n += $1 } END { print n + 0 }')"
singles="$(grep -cE 'shot skipped, nothing written|no snapshot of' "$work/log" || true)"
[ "$said_missed" -eq $((summed + singles)) ] ||
  fail "the log closes with $said_missed missed, its lines say $((summed + singles))"

# What is in the folder: whole JPEGs, as many as printed less what --keep deleted.
kept=0
while IFS= read -r -d '' file; do
  [ "$(identify -format '%m %w %h' "$file" 2>/dev/null)" = "JPEG 640 480" ] || fail "$file is no whole JPEG"
  kept=$((kept + 1))
done < <(find "$pictures" -name 'soak-*.jpg' -print0)
expected=$((written < keep ? written : keep))
[ "$kept" -eq "$expected" ] || fail "$kept pictures in the folder, $expected expected"
[ -z "$(find "$pictures" -name '.*.part-*')" ] || fail "half-written files were left"
# One buffer of the fake camera's (a memfd) is at times still held at the end, from the stream
# before the last fault: one, never more. A descriptor lost at each fault would pass that.
[ "$fds_end" -le $((fds_start + 1)) ] ||
  fail "file descriptors: $fds_start after the first fault of each kind, $fds_end at the end: $(diff "$work/fds.start" "$work/fds.end")"
growth=$((anon_end - anon_start))
# A sanitizer's allocator keeps freed memory aside: its growth says nothing of ours.
if [[ "$fake" != *asan* ]]; then
  [ "$growth" -lt "$rss_limit" ] ||
    fail "private memory grew by $growth KiB after a fault of each kind (KiB after each fault: $trail $anon_end)"
fi
echo "soak: $written pictures at --every $interval, $unplugs unplugs, $busy busy, $full disk full;" \
  "$said_missed shots missed as logged; $kept whole JPEGs kept; fds $fds_first at first, after" \
  "a fault of each kind $fds_start -> $fds_end at the end;" \
  "VmRSS $rss_start -> $rss_end KiB; private memory (RssAnon) $anon_first at first," \
  "$anon_start after a fault of each kind, $anon_end at the end (+$growth KiB);" \
  "KiB after each fault: $trail"
