// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A camera's formats as text (for lists and the settings file) and the format a camera starts
// with when the user chose none.
#include <gtest/gtest.h>

#include "camera/VideoFormat.h"

namespace {

using camera::VideoFormat;

TEST(VideoFormats, TheDefaultIsTheLargestSizeUpToFullHdAtTwentyFiveFramesOrMore) {
    // Parse is dereferenced without a check here, so a text it rejects must not be put in the
    // table.
    auto list = [](std::initializer_list<const char*> texts) {
        std::vector<VideoFormat> formats;
        for (const char* text : texts) formats.push_back(*VideoFormat::Parse(text));
        return formats;
    };
    struct Case {
        const char* what;
        std::vector<VideoFormat> formats;
        const char* expected;
    };
    // Size is settled before encoding and rate: 1920x1080 raw at 5 fps loses to MJPEG at 30, yet
    // the size stays. In the slow camera row no format reaches 25 fps and 1600x1200 is too tall
    // for full HD, so 1280x960 wins over the faster 640x480, and then 10/1 over 5/1.
    const Case cases[] = {
        {"raw when the size comes raw fast enough",
         list({"640x480@30/1:YUY2", "1280x720@30/1:YUY2", "1280x720@30/1:MJPEG"}),
         "1280x720@30/1:YUY2"},
        {"MJPEG when raw is too slow at the largest size",
         list({"1920x1080@5/1:YUY2", "1920x1080@30/1:MJPEG", "640x480@30/1:YUY2"}),
         "1920x1080@30/1:MJPEG"},
        {"nothing above full HD", list({"2560x1440@30/1:MJPEG", "1920x1080@30/1:MJPEG"}),
         "1920x1080@30/1:MJPEG"},
        {"25 fps is enough", list({"1280x720@25/1:YUY2", "640x480@30/1:YUY2"}),
         "1280x720@25/1:YUY2"},
        {"30 before 60", list({"1280x720@60/1:MJPEG", "1280x720@30/1:MJPEG"}),
         "1280x720@30/1:MJPEG"},
        {"30 before 25", list({"1280x720@25/1:YUY2", "1280x720@30/1:YUY2"}), "1280x720@30/1:YUY2"},
        {"60 when that is the only fast rate", list({"1280x720@60/1:YUY2", "1280x720@10/1:YUY2"}),
         "1280x720@60/1:YUY2"},
        {"29.97 counts as 30", list({"640x480@30000/1001:YUY2", "640x480@15/1:YUY2"}),
         "640x480@30000/1001:YUY2"},
        {"a slow camera: its largest size at its top rate",
         list({"1280x960@5/1:YUY2", "1280x960@10/1:YUY2", "640x480@15/1:YUY2",
               "1600x1200@15/1:YUY2"}),
         "1280x960@10/1:YUY2"},
        {"only oversized formats: the smallest of them",
         list({"3840x2160@30/1:MJPEG", "2560x1440@30/1:MJPEG"}), "2560x1440@30/1:MJPEG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto chosen = camera::ChooseDefaultFormat(c.formats);
        // Stops before the dereference below when no format was chosen.
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->Serialize(), c.expected);
    }
    EXPECT_FALSE(camera::ChooseDefaultFormat({}));
}

TEST(VideoFormats, SettingsTextRoundTripsAndRejectsDamage) {
    // The text must come back unchanged, so the rate has to be kept as a fraction: 30000/1001
    // rounded to 29.97 or 30 could not be written out again as it was read.
    for (const char* good : {"640x480@30/1:YUY2", "1920x1080@30000/1001:MJPEG"})
        EXPECT_EQ(VideoFormat::Parse(good)->Serialize(), good);
    EXPECT_EQ(VideoFormat::Parse("1280x720@30/1:MJPEG")->IsMjpeg(), true);
    // Each text breaks one rule, such as a missing rate, a zero denominator, a negative or
    // five-digit width, or text after the encoding. Parse must report these by an empty result,
    // since settings can be damaged outside the program.
    for (const char* bad :
         {"", "640x480", "640x480@30/1:", "640x480@30/0:YUY2", "-640x480@30/1:YUY2",
          "640x480@30/1:YUY2 trailing", "99999x480@30/1:YUY2", "640x480@30/1:YU Y2"})
        EXPECT_FALSE(VideoFormat::Parse(bad)) << bad;
}

TEST(VideoFormats, AreDescribedForTheUserWithWholeRatesAsWholeNumbers) {
    EXPECT_EQ((VideoFormat{640, 480, 30, 1, "YUY2"}).Describe(), "640 x 480, 30 fps, YUY2");
    EXPECT_EQ((VideoFormat{1280, 720, 30, 1, ""}).Describe(), "1280 x 720, 30 fps, MJPEG");
    // 30000 / 1001 is 29.970..., which is shown with two decimals, while 30/1 above is shown
    // without any.
    EXPECT_EQ((VideoFormat{320, 240, 30000, 1001, "NV12"}).Describe(),
              "320 x 240, 29.97 fps, NV12");
}

}  // namespace
