// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The fake camera's controls, through V4L2 and through v4l2src's colour balance: values read
// back, menus list what the camera supports, manual values are refused while their automatic
// mode is on, as uvcvideo does, and the automatic modes move their values after a start.
#include <fcntl.h>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/colorbalance.h>
#include <gtest/gtest.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/fakecam/FakeCameras.h"
#include "tests/fakecam/PipelineHarness.h"

using namespace fakecamtest;
using fakecam::FakeCameras;

namespace {

// These tests write camera controls on one path and read them back on another, because a value
// belongs to the camera and not to the descriptor that set it. The fixture gives each TEST_F a
// fresh camera with default options and one open descriptor, and its helpers turn single ioctls
// into a value, an errno, flags or a map. The V4l2src test puts GStreamer on the writing side and
// reads through the same descriptor. The two plain TESTs at the end need camera options the
// fixture does not pass, so they add, open and remove their own cameras.
class Controls : public testing::Test {
protected:
    // The node has to exist before it can be opened. If the assertion fails, GoogleTest skips the
    // test body but still runs TearDown(), where closing -1 fails harmlessly and the camera is
    // still removed.
    void SetUp() override {
        node_ = FakeCameras::AddCamera("cam", {});
        fd_ = ::open(node_.c_str(), O_RDWR);
        ASSERT_GE(fd_, 0);
    }
    void TearDown() override {
        ::close(fd_);
        FakeCameras::RemoveAll();
    }

    // A failing ioctl is recorded without ending the test, and the caller then gets the 0 the
    // struct started with.
    int Get(std::uint32_t id) {
        v4l2_control control{id, 0};
        EXPECT_EQ(::ioctl(fd_, VIDIOC_G_CTRL, &control), 0);
        return control.value;
    }
    // errno of S_CTRL, 0 on success.
    int Set(std::uint32_t id, int value) {
        // The struct is local, so a value the driver adjusted is lost here: a 0 result means
        // accepted, not stored unchanged. Read it back with Get() to see what was kept.
        v4l2_control control{id, value};
        return ::ioctl(fd_, VIDIOC_S_CTRL, &control) == 0 ? 0 : errno;
    }
    std::uint32_t Flags(std::uint32_t id) {
        v4l2_query_ext_ctrl query{};
        query.id = id;
        EXPECT_EQ(::ioctl(fd_, VIDIOC_QUERY_EXT_CTRL, &query), 0);
        return query.flags;
    }

    // The items QUERYMENU answers among the first four, by index.
    std::map<unsigned, std::string> MenuItems(std::uint32_t id) {
        std::map<unsigned, std::string> items;
        // The loop must not stop at the first refusal, as a menu may have holes. The exposure menu
        // refuses 0 and 2 but answers 1 and 3, so stopping early would return an empty map.
        for (unsigned index = 0; index < 4; ++index) {
            v4l2_querymenu item{};
            item.id = id;
            item.index = index;
            if (::ioctl(fd_, VIDIOC_QUERYMENU, &item) == 0)
                items[index] = reinterpret_cast<const char*>(item.name);
        }
        return items;
    }

    std::string node_;
    int fd_ = -1;
};

TEST_F(Controls, EnumerateInIdOrderWithTheirRanges) {
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> ranges;
    std::uint32_t previous = 0;
    v4l2_query_ext_ctrl query{};
    // The flag with id 0 asks for the first control; with a real id it asks for the next higher
    // one.
    query.id = V4L2_CTRL_FLAG_NEXT_CTRL;
    while (::ioctl(fd_, VIDIOC_QUERY_EXT_CTRL, &query) == 0) {
        // Strictly rising ids also catch a control listed twice, which the map keyed by name would
        // hide.
        EXPECT_GT(query.id, previous);
        previous = query.id;
        ranges[query.name] = {query.minimum, query.maximum};
        // The driver replaces the id with that of the control it found, without the flag. Unless
        // the flag is set again, the query would answer the same control forever and the loop
        // would not end.
        query.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
    }
    // EINVAL is how V4L2 marks the end of the list; any other errno means the walk broke off.
    EXPECT_EQ(errno, EINVAL);
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> expected = {
        {"Brightness", {-64, 64}},
        {"Contrast", {0, 64}},
        {"Saturation", {0, 128}},
        {"Hue", {-40, 40}},
        {"White Balance, Automatic", {0, 1}},
        {"Power Line Frequency", {0, 2}},
        {"White Balance Temperature", {2800, 6500}},
        {"Auto Exposure", {1, 3}},
        {"Exposure Time, Absolute", {3, 2047}},
        {"Focus, Absolute", {0, 250}},
        {"Focus, Automatic Continuous", {0, 1}},
    };
    // Comparing whole maps makes an extra control fail the test just as a missing or wrongly
    // ranged one does.
    EXPECT_EQ(ranges, expected);
    // The old query walks the same list.
    v4l2_queryctrl old{};
    old.id = V4L2_CTRL_FLAG_NEXT_CTRL;
    ASSERT_EQ(::ioctl(fd_, VIDIOC_QUERYCTRL, &old), 0);
    EXPECT_EQ(old.id, std::uint32_t(V4L2_CID_BRIGHTNESS));
}

TEST_F(Controls, MenusListOnlyTheSupportedModes) {
    std::map<unsigned, std::string> expected = {{1, "Manual Mode"}, {3, "Aperture Priority Mode"}};
    EXPECT_EQ(MenuItems(V4L2_CID_EXPOSURE_AUTO), expected);
    // A menu control refuses a value it lacks, while an integer control clamps it, as the contrast
    // of 500 in a later test shows.
    EXPECT_EQ(Set(V4L2_CID_EXPOSURE_AUTO, 0), EINVAL) << "auto mode is not offered";
}

TEST_F(Controls, ThePowerLineFrequencyIsAMenuUnlessTheCameraHasNone) {
    EXPECT_EQ(MenuItems(V4L2_CID_POWER_LINE_FREQUENCY),
              (std::map<unsigned, std::string>{{0, "Disabled"}, {1, "50 Hz"}, {2, "60 Hz"}}));
    EXPECT_EQ(Get(V4L2_CID_POWER_LINE_FREQUENCY), V4L2_CID_POWER_LINE_FREQUENCY_50HZ);
    EXPECT_EQ(Set(V4L2_CID_POWER_LINE_FREQUENCY, V4L2_CID_POWER_LINE_FREQUENCY_60HZ), 0);
    EXPECT_EQ(Get(V4L2_CID_POWER_LINE_FREQUENCY), V4L2_CID_POWER_LINE_FREQUENCY_60HZ);
    // The automatic entry is index 3, one past the maximum of 2, and is refused instead of being
    // clamped to 60 Hz.
    EXPECT_EQ(Set(V4L2_CID_POWER_LINE_FREQUENCY, V4L2_CID_POWER_LINE_FREQUENCY_AUTO), EINVAL);

    // Extra cameras stand beside the fixture's own; TearDown() removes them too.
    const std::string other = FakeCameras::AddCamera("other", {"power_line=60"});
    const int otherFd = ::open(other.c_str(), O_RDWR);
    v4l2_control value{V4L2_CID_POWER_LINE_FREQUENCY, 0};
    EXPECT_EQ(::ioctl(otherFd, VIDIOC_G_CTRL, &value), 0);
    EXPECT_EQ(value.value, V4L2_CID_POWER_LINE_FREQUENCY_60HZ) << "the camera's own default";
    ::close(otherFd);

    const std::string none = FakeCameras::AddCamera("none", {"power_line=none"});
    const int noneFd = ::open(none.c_str(), O_RDWR);
    v4l2_queryctrl query{};
    query.id = V4L2_CID_POWER_LINE_FREQUENCY;
    EXPECT_EQ(::ioctl(noneFd, VIDIOC_QUERYCTRL, &query), -1);
    EXPECT_EQ(errno, EINVAL);
    // Power line frequency normally follows automatic white balance directly in id order. Asking
    // for the control after white balance must therefore skip to the temperature on a camera
    // without it.
    query.id = V4L2_CID_AUTO_WHITE_BALANCE | V4L2_CTRL_FLAG_NEXT_CTRL;
    ASSERT_EQ(::ioctl(noneFd, VIDIOC_QUERYCTRL, &query), 0);
    EXPECT_EQ(query.id, std::uint32_t(V4L2_CID_WHITE_BALANCE_TEMPERATURE)) << "not listed";
    ::close(noneFd);
}

TEST_F(Controls, ValuesReadBackFromAnyOpenClampedToTheirRange) {
    EXPECT_EQ(Set(V4L2_CID_BRIGHTNESS, 20), 0);
    // Setting 500 succeeds although the range ends at 64; the clamping shows only in the value
    // read back below.
    EXPECT_EQ(Set(V4L2_CID_CONTRAST, 500), 0);
    int other = ::open(node_.c_str(), O_RDWR);
    v4l2_control brightness{V4L2_CID_BRIGHTNESS, 0}, contrast{V4L2_CID_CONTRAST, 0};
    ASSERT_EQ(::ioctl(other, VIDIOC_G_CTRL, &brightness), 0);
    ASSERT_EQ(::ioctl(other, VIDIOC_G_CTRL, &contrast), 0);
    ::close(other);
    EXPECT_EQ(brightness.value, 20);
    EXPECT_EQ(contrast.value, 64);
    // V4L2 defines the gamma id, but this camera does not list it, so reading it fails instead of
    // giving a default.
    v4l2_control unknown{V4L2_CID_GAMMA, 0};
    EXPECT_EQ(::ioctl(fd_, VIDIOC_G_CTRL, &unknown), -1);
    EXPECT_EQ(errno, EINVAL);
}

TEST_F(Controls, ManualValuesWaitForTheirAutomaticModeToBeOff) {
    struct Case {
        std::uint32_t automatic;
        // These are values of the automatic control, not booleans: exposure is on at 3 (aperture
        // priority) and off at 1 (manual), white balance on at 1 and off at 0.
        int on, off;
        std::uint32_t manual;
        int value;
    };
    for (Case c :
         {Case{V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_APERTURE_PRIORITY, V4L2_EXPOSURE_MANUAL,
               V4L2_CID_EXPOSURE_ABSOLUTE, 100},
          Case{V4L2_CID_AUTO_WHITE_BALANCE, 1, 0, V4L2_CID_WHITE_BALANCE_TEMPERATURE, 3200}}) {
        SCOPED_TRACE(c.manual);
        ASSERT_EQ(Get(c.automatic), c.on) << "automatic by default";
        // Kept to prove that the refused write below leaves the old value in place.
        const int before = Get(c.manual);
        EXPECT_TRUE(Flags(c.manual) & V4L2_CTRL_FLAG_INACTIVE);
        EXPECT_EQ(Set(c.manual, c.value), EACCES);
        EXPECT_EQ(Get(c.manual), before);

        ASSERT_EQ(Set(c.automatic, c.off), 0);
        EXPECT_FALSE(Flags(c.manual) & V4L2_CTRL_FLAG_INACTIVE);
        EXPECT_EQ(Set(c.manual, c.value), 0);
        EXPECT_EQ(Get(c.manual), c.value);
        // The mode goes back on, so each pair leaves the camera automatic as it found it. What the
        // manual value reads after that is not checked.
        ASSERT_EQ(Set(c.automatic, c.on), 0);
    }
}

TEST_F(Controls, OneCallMayTurnTheAutomaticModeOffAndSetTheValue) {
    // The initialisers are id, size, reserved and the value union. Size stays 0 because these are
    // plain integers, not payloads behind a pointer.
    v4l2_ext_control alone[] = {{V4L2_CID_EXPOSURE_ABSOLUTE, 0, {}, {100}}};
    v4l2_ext_controls call{};
    call.which = V4L2_CTRL_WHICH_CUR_VAL;
    call.count = 1;
    call.controls = alone;
    EXPECT_EQ(::ioctl(fd_, VIDIOC_S_EXT_CTRLS, &call), -1);
    EXPECT_EQ(errno, EACCES);
    // An error_idx equal to count says the failure came while checking the whole set. With one
    // control that is 1; a 0 would point at the first control instead.
    EXPECT_EQ(call.error_idx, 1u) << "refused before anything was applied";

    // The same 100 that was refused alone passes here, as the mode change travels in the same
    // call, listed ahead of the value.
    v4l2_ext_control both[] = {{V4L2_CID_EXPOSURE_AUTO, 0, {}, {V4L2_EXPOSURE_MANUAL}},
                               {V4L2_CID_EXPOSURE_ABSOLUTE, 0, {}, {100}}};
    call.count = 2;
    call.controls = both;
    EXPECT_EQ(::ioctl(fd_, VIDIOC_S_EXT_CTRLS, &call), 0);
    EXPECT_EQ(Get(V4L2_CID_EXPOSURE_ABSOLUTE), 100);
}

TEST_F(Controls, V4l2srcBalancesColourThroughTheCamera) {
    // The extra-controls text is a serialised GstStructure, so it must begin with a structure
    // name; "c" fills that place and is not a control.
    Pipeline pipeline("v4l2src name=source device=" + node_ +
                      " extra-controls=\"c,saturation=100\" ! fakesink");
    // READY is enough, since v4l2src opens its device on the way there. Nothing streams in this
    // test.
    ASSERT_EQ(gst_element_set_state(pipeline.Get(), GST_STATE_READY), GST_STATE_CHANGE_SUCCESS);
    EXPECT_EQ(Get(V4L2_CID_SATURATION), 100) << "extra-controls are applied at open";
    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline.Get()), "source");
    GstColorBalance* balance = GST_COLOR_BALANCE(source);
    std::map<std::string, GstColorBalanceChannel*> channels;
    // The list belongs to the element and is not freed here. The map below borrows its channel
    // pointers, so the source must stay referenced until the last use of them.
    for (const GList* item = gst_color_balance_list_channels(balance); item; item = item->next) {
        auto* channel = GST_COLOR_BALANCE_CHANNEL(item->data);
        channels[channel->label] = channel;
    }
    for (const char* name : {"brightness", "contrast", "saturation", "hue"})
        EXPECT_TRUE(channels.count(name)) << name;
    // Fatal, because operator[] on a missing label would insert a null channel and hand it to
    // GStreamer.
    ASSERT_TRUE(channels.count("brightness"));
    // Written through GStreamer and read through the fixture's descriptor, so the value must have
    // reached the camera. -30 lies inside -64 to 64 and comes back unclamped.
    gst_color_balance_set_value(balance, channels["brightness"], -30);
    EXPECT_EQ(Get(V4L2_CID_BRIGHTNESS), -30);
    EXPECT_EQ(gst_color_balance_get_value(balance, channels["brightness"]), -30);
    // Looking the element up by name returned a reference of our own, which is given back here.
    gst_object_unref(source);
}

// A camera with automatic gain, which most UVC webcams lack: gain is listed with its mode and,
// like the other manual values, inactive while the mode is on.
TEST(AutomaticGain, IsOfferedOnlyByACameraThatHasIt) {
    const std::string with = FakeCameras::AddCamera("with", {"auto_gain=1"});
    const std::string without = FakeCameras::AddCamera("without", {});
    const int withFd = ::open(with.c_str(), O_RDWR), withoutFd = ::open(without.c_str(), O_RDWR);
    v4l2_queryctrl query{};
    query.id = V4L2_CID_GAIN;
    EXPECT_EQ(::ioctl(withoutFd, VIDIOC_QUERYCTRL, &query), -1);
    EXPECT_EQ(errno, EINVAL);
    // In id order automatic gain and gain sit between automatic white balance and power line
    // frequency. A camera without them must step straight from the first to the last.
    query.id = V4L2_CID_AUTO_WHITE_BALANCE | V4L2_CTRL_FLAG_NEXT_CTRL;
    ASSERT_EQ(::ioctl(withoutFd, VIDIOC_QUERYCTRL, &query), 0);
    EXPECT_EQ(query.id, std::uint32_t(V4L2_CID_POWER_LINE_FREQUENCY)) << "not listed";

    // Cleared first, as the struct still holds what the other camera answered.
    query = {};
    query.id = V4L2_CID_AUTO_WHITE_BALANCE | V4L2_CTRL_FLAG_NEXT_CTRL;
    ASSERT_EQ(::ioctl(withFd, VIDIOC_QUERYCTRL, &query), 0);
    EXPECT_EQ(query.id, std::uint32_t(V4L2_CID_AUTOGAIN));
    EXPECT_STREQ(reinterpret_cast<const char*>(query.name), "Gain, Automatic");
    query.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
    ASSERT_EQ(::ioctl(withFd, VIDIOC_QUERYCTRL, &query), 0);
    EXPECT_EQ(query.id, std::uint32_t(V4L2_CID_GAIN));
    EXPECT_EQ(query.maximum, 255);
    EXPECT_TRUE(query.flags & V4L2_CTRL_FLAG_INACTIVE);
    v4l2_control gain{V4L2_CID_GAIN, 100};
    EXPECT_EQ(::ioctl(withFd, VIDIOC_S_CTRL, &gain), -1);
    EXPECT_EQ(errno, EACCES);
    // Once automatic gain is off, the write that was just refused goes through.
    v4l2_control manual{V4L2_CID_AUTOGAIN, 0};
    ASSERT_EQ(::ioctl(withFd, VIDIOC_S_CTRL, &manual), 0);
    EXPECT_EQ(::ioctl(withFd, VIDIOC_S_CTRL, &gain), 0);
    ::close(withFd);
    ::close(withoutFd);
    // No fixture cleans up here, so the cameras are removed by hand, after both descriptors are
    // closed.
    FakeCameras::RemoveAll();
}

// The controls' values as a program reads them while the camera streams.
struct AutomaticValues {
    int exposure, whiteBalance, gain;
};

// After a start the automatic modes that are on hold their controls through the black frames,
// move them through the brightness ramp and the adjustment after it, and rest at the defaults;
// a control whose automatic mode is off keeps its value. Read after each frame arrives.
TEST(AutomaticControls, MoveThroughTheRampAndTheAdjustmentThenRest) {
    // Three black, three ramp and three adjustment frames make nine, so the twelve frames read
    // below reach past the adjustment into the resting values. At 10 fps a frame lasts 100 ms,
    // which leaves time to read the controls before the next.
    const std::string node =
        FakeCameras::AddCamera("cam", {"formats=YUYV:320x240@10", "black_frames=3", "ramp_frames=3",
                                       "adjust_frames=3", "auto_gain=1"});
    const int fd = ::open(node.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    const auto get = [fd](std::uint32_t id) {
        v4l2_control control{id, 0};
        EXPECT_EQ(::ioctl(fd, VIDIOC_G_CTRL, &control), 0) << id;
        return control.value;
    };
    // Switched off before the start, so exposure is the control that must stay still while white
    // balance and gain move.
    v4l2_control manual{V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL};
    ASSERT_EQ(::ioctl(fd, VIDIOC_S_CTRL, &manual), 0);

    std::vector<AutomaticValues> values;
    {
        // The pipeline lives in an inner block so that it is gone before the descriptor is closed
        // and the values are judged. With sync=false the sink passes frames on without waiting for
        // their clock time, keeping each reading close to its frame.
        Pipeline pipeline("v4l2src device=" + node + " ! appsink name=sink sync=false");
        pipeline.Play();
        GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline.Get()), "sink");
        while (values.size() < 12) {
            // A null sample after five seconds, or at end of stream, ends the loop; the size check
            // below then reports the short run instead of the test hanging.
            GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 5 * GST_SECOND);
            if (!sample) break;
            gst_sample_unref(sample);
            values.push_back({get(V4L2_CID_EXPOSURE_ABSOLUTE),
                              get(V4L2_CID_WHITE_BALANCE_TEMPERATURE), get(V4L2_CID_GAIN)});
        }
        gst_object_unref(sink);
    }
    ::close(fd);
    // Fatal, since front() and back() below need a non-empty vector.
    ASSERT_EQ(values.size(), 12u);

    struct Moved {
        const char* name;
        // A pointer to member lets one loop run the same checks on either field.
        int AutomaticValues::*field;
        int start, rest;
    };
    // Both controls start at the top of their range and come down, white balance from 6500 to 4600
    // and gain from 255 to 32, so the checks below expect falling values only.
    for (const Moved& moved : {Moved{"white balance", &AutomaticValues::whiteBalance, 6500, 4600},
                               Moved{"gain", &AutomaticValues::gain, 255, 32}}) {
        SCOPED_TRACE(moved.name);
        EXPECT_EQ(values.front().*moved.field, moved.start) << "held through the black frames";
        EXPECT_EQ(values.back().*moved.field, moved.rest);
        std::set<int> between;
        for (std::size_t i = 0; i < values.size(); ++i) {
            const int value = values[i].*moved.field;
            if (i > 0) {
                // Equal neighbours are allowed, because the value stands still during the black
                // frames and again at rest.
                EXPECT_LE(value, values[i - 1].*moved.field) << "frame " << i;
            }
            if (value < moved.start && value > moved.rest) between.insert(value);
        }
        // The set counts distinct values strictly between start and rest. A single jump from 6500
        // to 4600 would leave it empty and fail.
        EXPECT_GE(between.size(), 2u) << "moved step by step";
    }
    for (const AutomaticValues& read : values)
        EXPECT_EQ(read.exposure, 250) << "manual exposure is left alone";
    FakeCameras::RemoveAll();
}

}  // namespace
