// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The format a camera starts in: the remembered one while the camera still offers it, else its
// default, else none (negotiation decides).
#include <gtest/gtest.h>

#include "camera/StartFormat.h"

namespace {

using camera::StartFormat;
using camera::VideoFormat;

// A null text becomes an absent format without reaching Parse, so the table can write nullptr for
// inputs and expected results alike.
std::optional<VideoFormat> Format(const char* text) {
    return text ? VideoFormat::Parse(text) : std::nullopt;
}

TEST(StartFormat, TheRememberedFormatWhileOfferedElseTheDefaultElseNegotiation) {
    // These texts must parse, since each result is dereferenced unchecked.
    const std::vector<VideoFormat> offered = {*Format("640x480@30/1:YUY2"),
                                              *Format("1280x720@30/1:MJPEG")};
    struct Case {
        const char* what;
        const char* remembered;  // nullptr: none
        std::vector<VideoFormat> offered;
        const char* defaultFormat;  // nullptr: none
        const char* chosen;         // nullptr: left to negotiation
        StartFormat::Source source;
        // True only when something was remembered and the offered list lacks it, so it stays false
        // when nothing was remembered.
        bool rememberedNoLongerOffered;
    };
    // A remembered format must match as a whole: 1280x720 at 15/1 instead of 30/1, or as YUY2
    // instead of MJPEG, falls back to the default. With an empty offered list and no default, even
    // a remembered format is not used, and the choice is left to negotiation.
    const Case cases[] = {
        {"remembered and offered", "1280x720@30/1:MJPEG", offered, "640x480@30/1:YUY2",
         "1280x720@30/1:MJPEG", StartFormat::Source::Remembered, false},
        {"remembered and offered, no default", "1280x720@30/1:MJPEG", offered, nullptr,
         "1280x720@30/1:MJPEG", StartFormat::Source::Remembered, false},
        {"nothing remembered", nullptr, offered, "640x480@30/1:YUY2", "640x480@30/1:YUY2",
         StartFormat::Source::Default, false},
        {"remembered at another rate", "1280x720@15/1:MJPEG", offered, "640x480@30/1:YUY2",
         "640x480@30/1:YUY2", StartFormat::Source::Default, true},
        {"remembered raw, offered as MJPEG", "1280x720@30/1:YUY2", offered, "640x480@30/1:YUY2",
         "640x480@30/1:YUY2", StartFormat::Source::Default, true},
        {"a camera that tells no formats",
         "640x480@30/1:YUY2",
         {},
         nullptr,
         nullptr,
         StartFormat::Source::Negotiation,
         true},
        {"nothing remembered, nothing told",
         nullptr,
         {},
         nullptr,
         nullptr,
         StartFormat::Source::Negotiation,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StartFormat start =
            camera::ChooseStartFormat(Format(c.remembered), c.offered, Format(c.defaultFormat));
        // Two empty optionals compare equal, so a null `chosen` passes only if no format was
        // picked.
        EXPECT_EQ(start.format, Format(c.chosen));
        EXPECT_EQ(start.source, c.source);
        // "nothing remembered" and "remembered at another rate" end in the same format and source;
        // this flag is what tells them apart.
        EXPECT_EQ(start.rememberedNoLongerOffered, c.rememberedNoLongerOffered);
    }
}

}  // namespace
