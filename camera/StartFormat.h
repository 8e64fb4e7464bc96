// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Decides the format a camera starts in: the remembered format while the camera still offers
// it, else the camera's default, else none (the format is left to negotiation). Pure, any
// thread; the caller says why in its log and applies the choice.

#include <optional>
#include <vector>

#include "camera/VideoFormat.h"

namespace camera {

struct StartFormat {
    enum class Source {
        Remembered,   // the remembered format, still offered
        Default,      // the camera's default
        Negotiation,  // nothing to fix: negotiation picks the format
    };
    std::optional<VideoFormat> format;  // set unless left to negotiation
    Source source = Source::Negotiation;
    // A format was remembered that the camera no longer offers (worth a word in the log).
    bool rememberedNoLongerOffered = false;
};

// `offered`: what the camera offers now; `defaultFormat`: its default (ChooseDefaultFormat of
// `offered` for a real camera), nullopt when it has none.
StartFormat ChooseStartFormat(const std::optional<VideoFormat>& remembered,
                              const std::vector<VideoFormat>& offered,
                              const std::optional<VideoFormat>& defaultFormat);

}  // namespace camera
