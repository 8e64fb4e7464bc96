# SPDX-FileCopyrightText: 2026 Stillframe developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Shared by the shell tests and the bench scripts (sourced, not run, by a path relative to the
# script: `. "$(dirname "$0")/../lib.sh"`): a bounded wait on a condition that fails saying what
# it waited for, and a fake USB camera's world in a temporary folder. (The end-to-end scripts have
# their own, which also watch the window's program: tests/e2e/lib.sh.)

# Says why the script fails, and ends it. A script that has logs to show defines its own after
# sourcing this one; wait_until calls whichever is defined.
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# wait_until SECONDS WHAT CHECK...: runs CHECK... until it succeeds, for at most SECONDS; then
# fails, saying it waited for WHAT.
wait_until() {
    local seconds="$1" what="$2" deadline
    shift 2
    deadline=$((${EPOCHREALTIME/./} + seconds * 1000000))
    until "$@"; do
        [ "${EPOCHREALTIME/./}" -lt "$deadline" ] || fail "waited $seconds s for $what"
        sleep 0.05
    done
}

# fake_camera_environment FOLDER [BUILD]: a world of the script's own in FOLDER, so that the
# desktop's cameras, PipeWire, settings and session bus stay out: FAKECAM_DIR (FOLDER/cameras)
# for the cameras fake_camera adds, HOME (FOLDER/home) with XDG_CONFIG_HOME in it, a runtime
# folder (FOLDER/runtime, mode 700), no session bus. With a build folder BUILD (a bench script,
# run outside ctest) also what ctest's FAKECAM_TEST_ENVIRONMENT gives a test: the machine's own
# cameras hidden, and GStreamer's plugin path and registry of that build's fake camera. The
# preload itself (LD_PRELOAD of BUILD/tests/fakecam/libfakecam.so) stays the script's to give,
# to the processes that should see the fake.
fake_camera_environment() {
    local folder="$1" build="${2:-}"
    export FAKECAM_DIR="$folder/cameras" HOME="$folder/home" XDG_CONFIG_HOME="$folder/home/.config"
    export XDG_RUNTIME_DIR="$folder/runtime"
    unset DBUS_SESSION_BUS_ADDRESS
    mkdir -p "$FAKECAM_DIR" "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
    if [ -n "$build" ]; then
        export FAKECAM_HIDE_REAL_CAMERAS=1 GST_PLUGIN_PATH="$build/tests/fakecam/gst-plugins"
        export GST_REGISTRY="$build/tests/fakecam/gst-registry.bin" GST_REGISTRY_FORK=no
    fi
}

# fake_camera NAME LINE...: a fake USB camera in FAKECAM_DIR described by the lines of its
# NAME.conf ("card=USB Camera", "formats=YUYV:640x480@30", ...), with its device node NAME: a
# link to /dev/null, whose calls the preloaded fake answers.
fake_camera() {
    local name="$1"
    shift
    printf '%s\n' "$@" >"$FAKECAM_DIR/$name.conf"
    ln -s /dev/null "$FAKECAM_DIR/$name"
}

# program_with_fake_camera PROGRAM LAUNCHER: writes LAUNCHER, a script that runs PROGRAM with the
# fake camera preloaded, and prints its path. ctest gives a script the preload in FAKECAM_PRELOAD
# (in a sanitized build the sanitizer's runtime ahead of the fake), not in LD_PRELOAD: the
# script's own tools (mktemp, grep, curl, identify) are not built with the sanitizer, whose leak
# check fails them at exit. Only the program under test sees it. The launcher execs the
# program, so its pid is the program's.
program_with_fake_camera() {
    local program="$1" launcher="$2"
    [ -n "${FAKECAM_PRELOAD:-}" ] || fail "run with the fake camera's environment (FAKECAM_PRELOAD)"
    printf '#!/bin/bash\nLD_PRELOAD=%q exec %q "$@"\n' "$FAKECAM_PRELOAD" "$program" >"$launcher"
    chmod +x "$launcher"
    echo "$launcher"
}

# The processes a script starts in the background, by pid (`pids+=($!)` after each), and
# stop_started, which its exit trap calls: each is stopped and waited for, so none is left
# running.
pids=()
stop_started() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
