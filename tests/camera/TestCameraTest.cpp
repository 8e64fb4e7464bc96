// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The built-in test camera: its formats, raw and (when it can encode JPEG) MJPEG, and its start
// at VGA through the same choice of a default format as any camera, within a smaller size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/TestCamera.h"

namespace {

using camera::VideoFormat;

// Keeps the order of the list, so comparing the texts checks the order of the formats as well as
// their presence, and a mismatch prints readable strings.
std::vector<std::string> Texts(const std::vector<VideoFormat>& formats) {
    std::vector<std::string> texts;
    for (const VideoFormat& f : formats) texts.push_back(f.Serialize());
    return texts;
}

TEST(TestCamera, OffersFourSizesRawAndMjpegWhenItCanEncodeAndStartsAtVga) {
    struct Case {
        bool canEncodeMjpeg;
        std::vector<std::string> formats;
    };
    const Case cases[] = {
        {true,
         {"640x480@30/1:YUY2", "320x240@30/1:YUY2", "1280x720@30/1:YUY2", "1920x1080@30/1:YUY2",
          "640x480@30/1:MJPEG", "320x240@30/1:MJPEG", "1280x720@30/1:MJPEG",
          "1920x1080@30/1:MJPEG"}},
        {false,
         {"640x480@30/1:YUY2", "320x240@30/1:YUY2", "1280x720@30/1:YUY2", "1920x1080@30/1:YUY2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.canEncodeMjpeg ? "with jpegenc" : "without jpegenc");
        // The flag is passed in rather than probed, so both lists are checked on a machine with or
        // without the encoder.
        const std::vector<VideoFormat> formats = camera::TestCameraFormats(c.canEncodeMjpeg);
        EXPECT_EQ(Texts(formats), c.formats);
        const auto start = camera::TestCameraDefaultFormat(formats);
        // Guards the dereference below. A failed ASSERT leaves the whole test, so the second case
        // would then not run.
        ASSERT_TRUE(start);
        EXPECT_EQ(start->Serialize(), "640x480@30/1:YUY2");
        // The general choice takes the largest size of the same list, which shows that the VGA
        // start comes from TestCameraDefaultFormat and not from the formats themselves.
        EXPECT_EQ(camera::ChooseDefaultFormat(formats)->Serialize(), "1920x1080@30/1:YUY2")
            << "a camera of the same formats starts at full HD";
    }
}

TEST(TestCamera, TheDefaultWithinASmallerSizeFollowsTheSameRules) {
    // The result of Parse is dereferenced unchecked, so each text in the table must be one that
    // Parse accepts.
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
    // In each row the expected format stands last, so simply taking the first entry would fail. In
    // the third row both sizes exceed VGA, and 1280x720 wins as the smaller one.
    const Case cases[] = {
        {"the largest that fits", list({"320x240@30/1:YUY2", "640x480@30/1:YUY2"}),
         "640x480@30/1:YUY2"},
        {"raw before MJPEG", list({"640x480@30/1:MJPEG", "640x480@30/1:YUY2"}),
         "640x480@30/1:YUY2"},
        {"nothing fits: the smallest above", list({"1920x1080@30/1:YUY2", "1280x720@30/1:YUY2"}),
         "1280x720@30/1:YUY2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(camera::TestCameraDefaultFormat(c.formats)->Serialize(), c.expected);
    }
    // With no formats at all there is nothing to fall back on, so the result is empty.
    EXPECT_FALSE(camera::TestCameraDefaultFormat({}));
}

}  // namespace
