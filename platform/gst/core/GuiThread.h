// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Runs a call later on the GUI thread (the thread of the QApplication) without ever waiting for
// it: safe from streaming threads while the GUI thread tears a graph down. A call posted when no
// application exists is dropped.

#include <functional>

namespace gstplatform {

void PostToGuiThread(std::function<void()> call);

}  // namespace gstplatform
