// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Which listed devices are one camera, and the order and names of the cameras: a PipeWire node
// backed by a listed V4L2 device is that camera's second route.
#include <gtest/gtest.h>

#include "camera/CameraList.h"

namespace {

using camera::CameraIdentity;
using camera::DeviceRecord;
using camera::ListedCamera;
using camera::Route;

TEST(SameCamera, ANodeOrABusPathInCommonIsOneCamera) {
    struct Case {
        const char* what;
        CameraIdentity a, b;
        bool same;
    };
    // An empty field means unknown and matches nothing, not even another empty field. Without that
    // rule two blank identities would agree in both fields, and unrelated devices would merge into
    // one camera. One known field in common is enough, even when the other is blank on one side.
    const Case cases[] = {
        {"the same node", {"/dev/video0", ""}, {"/dev/video0", ""}, true},
        {"the same bus path", {"/dev/video0", "usb-0:2"}, {"", "usb-0:2"}, true},
        {"the same node, bus path unknown on one side",
         {"/dev/video0", "usb-0:2"},
         {"/dev/video0", ""},
         true},
        {"another node", {"/dev/video0", ""}, {"/dev/video2", ""}, false},
        {"another port", {"", "usb-0:2"}, {"", "usb-0:3"}, false},
        {"nothing known on one side", {"/dev/video0", "usb-0:2"}, {}, false},
        {"nothing known on either side", {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(camera::SameCamera(c.a, c.b), c.same);
        // Each pair is asked in both directions against one expected answer, so that pairing
        // cannot depend on which device is listed first.
        EXPECT_EQ(camera::SameCamera(c.b, c.a), c.same);
    }
}

// The place goes in twice, as the record's own place and as the bus path of its identity. That is
// what lets a node with the identity {"", "usb-0:2"} pair with a device at usb-0:2 although they
// share no node path.
DeviceRecord V4l2(const char* name, const char* place, const char* node) {
    return {Route::V4l2, name, place, {node, place}};
}
// With the default identity the record is blank and can pair with no device, even if its place
// reads like a bus path. Cases that want a pair pass an identity.
DeviceRecord Node(const char* name, const char* place, CameraIdentity identity = {}) {
    return {Route::PipeWire, name, place, std::move(identity)};
}

// "name: v4l2=<index> pipewire=<index> @place", for reading a whole list in one line.
std::vector<std::string> Describe(const std::vector<ListedCamera>& cameras) {
    std::vector<std::string> lines;
    // The indexes are positions in the device list given to ListCameras, not in its result, and a
    // route the camera lacks is left out of the text.
    for (const ListedCamera& c : cameras)
        lines.push_back(c.name + ":" + (c.v4l2 ? " v4l2=" + std::to_string(*c.v4l2) : "") +
                        (c.pipeWire ? " pipewire=" + std::to_string(*c.pipeWire) : "") + " @" +
                        c.place);
    return lines;
}

TEST(ListCameras, PairsTwinsOrdersAndNamesTheCameras) {
    struct Case {
        const char* what;
        std::vector<DeviceRecord> devices;
        std::vector<std::string> cameras;
    };
    // In the last case the places sort as ports 2, 3 and 10, so the devices at indexes 1, 2 and 0
    // become "HD Webcam", "#2" and "#3". Compared as plain text, port 10 would come first.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"V4L2 devices in listing order",
         {V4l2("B Cam", "usb-0:2", "/dev/video0"), V4l2("A Cam", "usb-0:1", "/dev/video2")},
         {"B Cam: v4l2=0 @usb-0:2", "A Cam: v4l2=1 @usb-0:1"}},
        {"a node backed by a listed device is its second route, named as the device",
         {Node("Integrated Webcam (V4L2)", "usb-0:2", {"/dev/video0", ""}),
          V4l2("Integrated Webcam", "usb-0:2", "/dev/video0")},
         {"Integrated Webcam: v4l2=1 pipewire=0 @usb-0:2"}},
        {"paired by bus path",
         {V4l2("Cam", "usb-0:2", "/dev/video0"), Node("Cam", "usb-0:2", {"", "usb-0:2"})},
         {"Cam: v4l2=0 pipewire=1 @usb-0:2"}},
        {"a camera only PipeWire reaches comes after the V4L2 devices",
         {Node("Laptop Camera", "libcamera:cam0"), V4l2("USB Camera", "usb-0:3", "/dev/video0")},
         {"USB Camera: v4l2=1 @usb-0:3", "Laptop Camera: pipewire=0 @libcamera:cam0"}},
        {"each device takes one node: a second node of it is a camera of its own",
         {V4l2("Cam", "usb-0:2", "/dev/video0"),
          Node("Cam", "v4l2:/dev/video0", {"/dev/video0", ""}),
          Node("Cam", "v4l2:/dev/video0-b", {"/dev/video0", ""})},
         {"Cam: v4l2=0 pipewire=1 @usb-0:2", "Cam #2: pipewire=2 @v4l2:/dev/video0-b"}},
        {"twins numbered by where they are attached, across routes",
         {V4l2("HD Webcam", "usb-0:10", "/dev/video0"), V4l2("HD Webcam", "usb-0:2", "/dev/video2"),
          Node("HD Webcam", "usb-0:3")},
         {"HD Webcam: v4l2=1 @usb-0:2", "HD Webcam #2: pipewire=2 @usb-0:3",
          "HD Webcam #3: v4l2=0 @usb-0:10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Describe(camera::ListCameras(c.devices)), c.cameras);
    }
}

}  // namespace
