// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/ole/InjectedFailures.h"

namespace ole {

// Weak: a test program's own definition replaces it at link time.
__attribute__((weak)) std::optional<HRESULT> InjectedPictureFailure() {
    return std::nullopt;
}

}  // namespace ole
