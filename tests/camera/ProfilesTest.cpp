// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What is remembered per camera and when it applies, over a store kept in memory: each page
// remembers its own part, under the camera's exact name, and a camera starts from its profile.
#include <gtest/gtest.h>

#include "camera/MemoryProfileStore.h"
#include "camera/StartFormat.h"

namespace {

using camera::VideoFormat;

VideoFormat Format(const char* text) {
    return *VideoFormat::Parse(text);
}

TEST(Profiles, EachPageRemembersItsOwnPartUnderTheCamerasExactName) {
    camera::MemoryProfileStore store;
    EXPECT_FALSE(store.Read("Cam").format);
    EXPECT_TRUE(store.Read("Cam").controls.empty());

    ASSERT_TRUE(store.WriteControls("Cam", {{"brightness", 10}, {"contrast", 20}}));
    ASSERT_TRUE(store.WriteFormat("Cam", Format("640x480@30/1:YUY2")));
    EXPECT_EQ(store.Read("Cam").format, Format("640x480@30/1:YUY2")) << "the format joins them";
    EXPECT_EQ(store.Read("Cam").controls.size(), 2u) << "the controls stay with a new format";

    // A confirmed controls page remembers its values and forgets the ones before.
    ASSERT_TRUE(store.WriteControls("Cam", {{"hue", 5}}));
    EXPECT_EQ(store.Read("Cam").controls, (std::map<std::string, int>{{"hue", 5}}));
    EXPECT_EQ(store.Read("Cam").format, Format("640x480@30/1:YUY2"));

    ASSERT_TRUE(store.WriteFormat("Cam #2", Format("320x240@30/1:MJPEG")));
    for (const char* other : {"cam", "Cam #3", "Cam ", ""}) {
        EXPECT_FALSE(store.Read(other).format) << other;
        EXPECT_TRUE(store.Read(other).controls.empty()) << other;
    }
    EXPECT_EQ(store.Read("Cam").format, Format("640x480@30/1:YUY2"));
    EXPECT_EQ(store.Read("Cam #2").format, Format("320x240@30/1:MJPEG"));
}

TEST(Profiles, ACameraStartsFromItsProfileWhileItStillOffersTheFormat) {
    camera::MemoryProfileStore store;
    const std::vector<VideoFormat> offered = {Format("640x480@30/1:YUY2"),
                                              Format("1280x720@30/1:YUY2")};
    const std::optional<VideoFormat> defaultFormat = camera::ChooseDefaultFormat(offered);
    ASSERT_TRUE(store.WriteFormat("Cam", Format("640x480@30/1:YUY2")));
    auto start = camera::ChooseStartFormat(store.Read("Cam").format, offered, defaultFormat);
    EXPECT_EQ(start.format, Format("640x480@30/1:YUY2"));

    // The next time the camera offers less: its default, and the profile is kept as it was.
    const std::vector<VideoFormat> fewer = {Format("1280x720@30/1:YUY2")};
    start = camera::ChooseStartFormat(store.Read("Cam").format, fewer,
                                      camera::ChooseDefaultFormat(fewer));
    EXPECT_EQ(start.format, Format("1280x720@30/1:YUY2"));
    EXPECT_TRUE(start.rememberedNoLongerOffered);
    EXPECT_EQ(store.Read("Cam").format, Format("640x480@30/1:YUY2"));

    // Another camera has no profile: its default.
    start = camera::ChooseStartFormat(store.Read("Other").format, offered, defaultFormat);
    EXPECT_EQ(start.format, Format("1280x720@30/1:YUY2"));
    EXPECT_EQ(start.source, camera::StartFormat::Source::Default);
}

}  // namespace
