// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The windows' font: Tahoma 9 pt where it is installed, else the desktop's font at 9 pt.

#include <QFont>

namespace app {
QFont WindowFont();
}
