// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The event-handler boundary. An unexpected failure that leaves a handler is shown in a message
// box and ends the program; nothing is allowed to propagate into Qt's event loop.

#include <exception>
#include <string>

#include "platform/toolkit/PlatformError.h"
#include "platform/toolkit/Toolkit.h"

namespace toolkit {

// The text shown for an unexpected failure: "Run-time error 'N':" and the description.
std::string DescribeFailure(const std::exception& failure);

void ReportUnexpectedFailure(const std::exception& failure);

template <class Handler>
void GuardHandler(Handler&& handler) {
    try {
        handler();
    } catch (const std::exception& failure) {
        ReportUnexpectedFailure(failure);
    }
}

}  // namespace toolkit
