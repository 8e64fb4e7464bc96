#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 Stillframe developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Preview soak: runs the test camera's preview for DURATION seconds (default 600) and checks that
# the resident set grows by less than 5 MiB after the first minute.
# Usage: bench/preview_rss.sh [DURATION] [BUILD_DIR]
set -euo pipefail
duration="${1:-600}"
build="${2:-build}"
cd "$(dirname "$0")/.."
program="$build/bench/PreviewSoak"
if [ ! -x "$program" ]; then
  echo "build $program first: cmake --build $build --target PreviewSoak" >&2
  exit 2
fi
case "$duration" in '' | *[!0-9]*) echo "DURATION must be a number of seconds" >&2; exit 2 ;; esac
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
QT_QPA_PLATFORM=offscreen "$program" "$duration" 10 >"$log" 2>/dev/null
growth=$(awk '$1 == "growth_kib" { print $2 }' "$log")
baseline=$(awk '$1 == "baseline_kib" { print $2 }' "$log")
peak=$(awk '$1 == "peak_kib" { print $2 }' "$log")
frames=$(awk '$1 == "painted_frames" { print $2 }' "$log")
echo "preview ${duration}s, ${frames} frames painted: RSS after warm-up ${baseline} KiB, peak ${peak} KiB, growth ${growth} KiB (limit 5120 KiB)"
[ "$growth" -lt 5120 ]
