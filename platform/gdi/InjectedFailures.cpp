// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gdi/InjectedFailures.h"

namespace gdi {

// Weak: a test program's own definition replaces it at link time.
__attribute__((weak)) bool InjectedFailure(Operation) {
    return false;
}

}  // namespace gdi
