// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gdiplus/InjectedFailures.h"

namespace gdiplus {

// Weak: a test program's own definition replaces it at link time.
__attribute__((weak)) std::optional<Status> InjectedStartupFailure() {
    return std::nullopt;
}

}  // namespace gdiplus
