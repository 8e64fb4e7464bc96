// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The remembered format while offered, else the default, else negotiation.
#include "camera/StartFormat.h"

#include <algorithm>

namespace camera {

StartFormat ChooseStartFormat(const std::optional<VideoFormat>& remembered,
                              const std::vector<VideoFormat>& offered,
                              const std::optional<VideoFormat>& defaultFormat) {
    StartFormat choice;
    if (remembered) {
        // Equality covers every field, with the rate as its two numbers: a remembered 60/2 does
        // not match an offered 30/1.
        if (std::find(offered.begin(), offered.end(), *remembered) != offered.end()) {
            choice.format = remembered;
            choice.source = StartFormat::Source::Remembered;
            return choice;
        }
        // Stays set whichever way the choice falls below, so the caller can report the lost format
        // even when a default replaces it.
        choice.rememberedNoLongerOffered = true;
    }
    if (defaultFormat) {
        choice.format = defaultFormat;
        choice.source = StartFormat::Source::Default;
    }
    // Without a default, the format is still empty and the source still Negotiation.
    return choice;
}

}  // namespace camera
