// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The names cameras are listed under: shared display names numbered in the order of where the
// cameras are attached, ports counted as numbers.
#include <gtest/gtest.h>

#include "camera/CameraNames.h"

namespace {

TEST(UniqueNames, SharedDisplayNamesAreNumberedInBusPathOrder) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> devices;  // display name, bus path
        std::vector<std::string> names;
        std::vector<std::size_t> order;
    };
    const Case cases[] = {
        {"distinct names keep their order",
         {{"B Cam", "usb-2"}, {"A Cam", "usb-1"}},
         {"B Cam", "A Cam"},
         {0, 1}},
        {"twins by bus path",
         {{"HD Webcam", "pci-0000:00:14.0-usb-0:2:1.0"},
          {"HD Webcam", "pci-0000:00:14.0-usb-0:1:1.0"}},
         {"HD Webcam", "HD Webcam #2"},
         {1, 0}},
        {"twins stay at their first place",
         {{"Cam", "usb-3"}, {"Other", "usb-1"}, {"Cam", "usb-2"}, {"Cam", "usb-1"}},
         {"Cam", "Cam #2", "Cam #3", "Other"},
         {3, 2, 0, 1}},
        {"port numbers count as numbers",
         {{"USB Camera", "pci-0000:00:14.0-usb-0:10:1.0"},
          {"USB Camera", "pci-0000:00:14.0-usb-0:2:1.0"},
          {"USB Camera", "pci-0000:00:14.0-usb-0:1.4:1.0"}},
         {"USB Camera", "USB Camera #2", "USB Camera #3"},
         {2, 1, 0}},
        {"names differ in case only", {{"cam", "b"}, {"Cam", "a"}}, {"cam", "Cam"}, {0, 1}},
        {"nothing", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::size_t> order;
        EXPECT_EQ(camera::UniqueNames(c.devices, &order), c.names);
        EXPECT_EQ(order, c.order);
    }
}

}  // namespace
