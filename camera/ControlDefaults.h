// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Decides the default value shown for a colour control whose source names none: GstColorBalance
// (videobalance, v4l2src's balance) tells a control's range but no default, and both videobalance
// and V4L2 drivers centre their colour controls. Pure, any thread.

namespace camera {

// The middle of minimum..maximum, rounded towards the minimum; exact for any int range.
int CentredDefault(int minimum, int maximum);

}  // namespace camera
