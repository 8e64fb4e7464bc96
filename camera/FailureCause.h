// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The words the program has for why a camera's run failed. The failure-cause rules decide which
// one an error is; the windows say each in plain words. Plain values, any thread.

namespace camera {

enum class FailureCause {
    Unknown,
    Busy,          // another program uses the camera
    NotConnected,  // the camera is gone: unplugged, or never there
    NoPermission,  // the user may not open the camera
    NoPicture,     // the camera runs but sends no frames
    NoBandwidth,   // the USB bus cannot carry the chosen format
    Ended,         // the camera ended its stream
    NotLinked,     // the desktop's media service (PipeWire's session manager) did not connect it
    NoShowableFormat,  // the camera offers no picture format the program can show
};

}  // namespace camera
