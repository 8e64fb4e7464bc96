// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Which of a camera's controls move on their own, and under which of their automatic modes:
// while one does, the picture has not settled until it stops. Pure, any thread.

namespace camera {

// The controls a camera's automatic modes move.
enum class AutomaticControl { ExposureTime, WhiteBalance, Gain };

// Whether the value `mode` of the control's automatic-mode control (V4L2's exposure menu, or
// the on/off switch of white balance and gain) lets the camera move the control itself.
// Exposure time follows the light under full automatic exposure and under aperture priority
// (what most webcams call automatic); under shutter priority it is the user's.
bool MovesOnItsOwn(AutomaticControl control, int mode);

}  // namespace camera
