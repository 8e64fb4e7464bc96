#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Stillframe developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# What --film and --stamp cost, on pictures of a fake USB camera (YUYV 640x480) under the real
# v4l2src:
#  1. `stillframe --film` of PICTURES (default 300) of the camera's pictures, against FFmpeg
#     making the same film with the same encoder (libvpx's VP8, the same bit rate, real-time
#     deadline, cpu-used 4, two threads) from the same files; ROUNDS runs each in turn
#     (hyperfine), the medians and the ratio;
#  2. `stillframe --snap --stamp` against `stillframe --snap`, process start to end, ROUNDS runs
#     each in turn: what loading Qt GUI's text stack and drawing the stamp adds.
# Usage: bench/film_and_stamp.sh [ROUNDS] [PICTURES] [BUILD_DIR]
set -euo pipefail
. "$(dirname "$0")/../tests/lib.sh"
rounds="${1:-5}"
count="${2:-300}"
build="$(realpath "${3:-build}")"
app="$build/app/stillframe"
for tool in hyperfine ffmpeg; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fake_camera_environment "$work" "$build"
fake_camera cam 'card=Bench Camera' 'formats=YUYV:640x480@30'
fake=(env LD_PRELOAD="$build/tests/fakecam/libfakecam.so")

# The pictures: a series of the fake camera (into the Pictures folder), each a different frame.
mkdir "$HOME/Pictures"
ln -s "$HOME/Pictures" "$work/pictures"
"${fake[@]}" "$app" --camera "Bench Camera" --every 0.04 --count "$count" >/dev/null
made="$(find "$work/pictures/" -name '*.jpg' | wc -l)"
[ "$made" -eq "$count" ] || { echo "the camera wrote $made pictures, not $count" >&2; exit 1; }

# The same bit rate --film chooses: a fifth of a bit per pixel and frame, at 25 frames a second.
bitrate=$((640 * 480 * 25 / 5))
hyperfine -N -w 1 -r "$rounds" --export-json "$work/film.json" \
  -p "rm -f $work/a.webm $work/b.webm" \
  -n stillframe "$app --film $work/pictures $work/a.webm" \
  -n ffmpeg "ffmpeg -v error -y -framerate 25 -pattern_type glob -i $work/pictures/*.jpg -c:v libvpx -b:v $bitrate -deadline realtime -cpu-used 4 -threads 2 $work/b.webm"
hyperfine -N -w 1 -r "$rounds" --export-json "$work/stamp.json" \
  -n snap-stamp "${fake[*]} $app --camera 'Bench Camera' --snap --stamp $work/s.jpg" \
  -n snap "${fake[*]} $app --camera 'Bench Camera' --snap $work/p.jpg"
python3 - "$work/film.json" "$work/stamp.json" <<'PY'
import json, sys
film = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
stamp = {r["command"]: r["median"] for r in json.load(open(sys.argv[2]))["results"]}
print(f"film: stillframe {film['stillframe']:.2f} s, ffmpeg {film['ffmpeg']:.2f} s, "
      f"ratio {film['stillframe'] / film['ffmpeg']:.2f}")
print(f"stamp: --snap --stamp {stamp['snap-stamp'] * 1000:.0f} ms, --snap "
      f"{stamp['snap'] * 1000:.0f} ms, the stamp adds "
      f"{(stamp['snap-stamp'] - stamp['snap']) * 1000:.0f} ms")
PY
