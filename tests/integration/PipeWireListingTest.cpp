// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// How PipeWire cameras join the camera list, without a daemon: where libpipewire looks for the
// daemon, which devices are one camera, and a start with no PipeWire running.
#include <gtest/gtest.h>

#include <map>

#include "platform/gst/cameras/CameraDiscovery.h"
#include "platform/gst/cameras/DeviceRecords.h"
#include "platform/gst/core/GstInit.h"
#include "platform/gst/core/GstPtr.h"
#include "platform/gst/pipewire/PipeWireDaemon.h"
#include "tests/integration/GraphTestSupport.h"
#include "tests/pipewire/PipeWireSession.h"

using namespace graphtest;

namespace {

// Checks how PipeWire cameras join the camera list, going from pure functions to a real listing.
// The socket lookup reads a map in place of the process environment, and the identity and ordering
// rules work on GStreamer structures parsed from text, so neither needs a daemon or a device.
// These tests walk a table of cases and label each failure with its case. The last test installs
// the backend and asks for the actual list, so it depends on the private runtime folder and on
// being the first listing in its process.
TEST(PipeWireSocket, IsFoundWhereLibpipewireLooks) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> environment;
        std::string folder, name;  // empty folder: none
    };
    // The cases fix the precedence: PIPEWIRE_RUNTIME_DIR beats XDG_RUNTIME_DIR, and /run/pipewire
    // is used when nothing is set. A slash in PIPEWIRE_REMOTE makes it a path that overrides the
    // folder variables: "/srv/pw/socket" splits into "/srv/pw" and "socket", while "/srv/pw/"
    // leaves no name and so gives no socket.
    const Case cases[] = {
        {"the session's runtime folder",
         {{"XDG_RUNTIME_DIR", "/run/user/1000"}},
         "/run/user/1000",
         "pipewire-0"},
        {"PipeWire's own folder first",
         {{"PIPEWIRE_RUNTIME_DIR", "/tmp/pw"}, {"XDG_RUNTIME_DIR", "/run/user/1000"}},
         "/tmp/pw",
         "pipewire-0"},
        {"another daemon by name",
         {{"PIPEWIRE_REMOTE", "pipewire-1"}, {"XDG_RUNTIME_DIR", "/run/user/1000"}},
         "/run/user/1000",
         "pipewire-1"},
        {"a daemon by path",
         {{"PIPEWIRE_REMOTE", "/srv/pw/socket"}, {"XDG_RUNTIME_DIR", "/r"}},
         "/srv/pw",
         "socket"},
        {"an empty name is no name",
         {{"PIPEWIRE_REMOTE", ""}, {"XDG_RUNTIME_DIR", "/r"}},
         "/r",
         "pipewire-0"},
        {"Windows-style home", {{"USERPROFILE", "/home/u"}}, "/home/u", "pipewire-0"},
        {"the system daemon without a session", {}, "/run/pipewire", "pipewire-0"},
        {"a path that names a folder", {{"PIPEWIRE_REMOTE", "/srv/pw/"}}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The lookup answers as getenv does, null for an unset variable and "" for one set to
        // nothing, so the empty-name case really differs from a missing name.
        auto socket = gstplatform::PipeWireSocket([&](const char* name) -> const char* {
            auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        });
        if (c.folder.empty()) {
            EXPECT_FALSE(socket.has_value());
            continue;
        }
        // Stops the whole test rather than this case, because the next lines dereference the
        // result.
        ASSERT_TRUE(socket.has_value());
        EXPECT_EQ(socket->folder, c.folder);
        EXPECT_EQ(socket->name, c.name);
    }
}

TEST(CameraIdentity, APipeWireNodeIsTheV4l2DeviceWhoseNodeOrBusPathItCarries) {
    // GStreamer has to be initialized before any structure is parsed.
    gstplatform::EnsureGstInitialized();
    // The v4l2 provider's properties of /dev/video0 in port 2.
    constexpr const char* kV4l2 =
        "v4l2deviceprovider, device.path=/dev/video0, "
        "device.bus_path=pci-0000:00:14.0-usb-0:2:1.0, sysfs.path=/sys/devices/x/video0";
    struct Case {
        const char* what;
        const char* pipeWire;  // the PipeWire node's properties
        bool same;
    };
    // The two sides spell the bus path differently, device.bus_path for v4l2 and device.bus-path
    // for PipeWire, so a match has to bridge the spellings. One digit decides the port: 0:2:1.0 is
    // the same camera, 0:3:1.0 is not.
    const Case cases[] = {
        {"the session manager's V4L2 node",
         "pipewire-proplist, api.v4l2.path=/dev/video0, object.path=v4l2:/dev/video0", true},
        {"known by its object path only", "pipewire-proplist, object.path=v4l2:/dev/video0", true},
        {"known by its bus path only",
         "pipewire-proplist, device.bus-path=pci-0000:00:14.0-usb-0:2:1.0", true},
        {"another device", "pipewire-proplist, api.v4l2.path=/dev/video2", false},
        {"a camera in another port",
         "pipewire-proplist, device.bus-path=pci-0000:00:14.0-usb-0:3:1.0", false},
        {"a libcamera camera",
         "pipewire-proplist, api.libcamera.path=(string)\"\\\\_SB_.PCI0-2:1.0-046d:0825\", "
         "object.path=(string)\"libcamera:\\\\_SB_.PCI0-2:1.0-046d:0825\"",
         false},
        {"a virtual camera", "pipewire-proplist, node.name=obs-camera", false},
    };
    gstplatform::StructurePtr v4l2(gst_structure_from_string(kV4l2, nullptr));
    // Parsing yields null for malformed text, so a typing mistake in the properties fails here and
    // not as a wrong identity.
    ASSERT_TRUE(v4l2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gstplatform::StructurePtr node(gst_structure_from_string(c.pipeWire, nullptr));
        ASSERT_TRUE(node);
        EXPECT_EQ(camera::SameCamera(gstplatform::V4l2Identity(v4l2.get()),
                                     gstplatform::PipeWireIdentity(node.get())),
                  c.same);
    }
}

TEST(CameraIdentity, TwinsAreOrderedByWhereTheyAreAttached) {
    gstplatform::EnsureGstInitialized();
    struct Case {
        const char* properties;
        std::string v4l2Place, pipeWirePlace;
    };
    // Both functions read every record, which shows the fallbacks of each; an empty place means no
    // usable property was found. In the third record V4l2Place passes over the hyphenated bus path
    // and takes /dev/video4, while PipeWirePlace takes usb-2. In the fourth, object.path wins over
    // node.name.
    const Case cases[] = {
        {"p, device.bus_path=usb-1, sysfs.path=/sys/x, device.path=/dev/video0", "usb-1", "usb-1"},
        {"p, sysfs.path=/sys/x, device.path=/dev/video0", "/sys/x", ""},
        {"p, device.bus-path=usb-2, api.v4l2.path=/dev/video4", "/dev/video4", "usb-2"},
        {"p, object.path=libcamera:cam0, node.name=libcamera_input.cam0", "", "libcamera:cam0"},
        {"p, node.name=obs-camera", "", "obs-camera"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.properties);
        gstplatform::StructurePtr properties(gst_structure_from_string(c.properties, nullptr));
        EXPECT_EQ(gstplatform::V4l2Place(properties.get()), c.v4l2Place);
        EXPECT_EQ(gstplatform::PipeWirePlace(properties.get()), c.pipeWirePlace);
    }
}

// Each test runs in a process of its own (ctest): this one's listing is the process's first.
TEST(WithoutPipeWire, TheFirstListingSaysOneLineAtMostAndListsNoPipeWireCamera) {
    InstallBackend();
    // Without this element a list free of PipeWire cameras would prove nothing about the absent
    // daemon.
    ASSERT_TRUE(gstplatform::HasElement("pipewiresrc"));
    ASSERT_FALSE(pipewiretest::RuntimeDir().empty()) << "no daemon in the private runtime folder";
    // Capture has to start before the listing and end right after it, so that the lines counted
    // below come from that call.
    StderrCapture log;
    const std::vector<gstplatform::AvailableCamera> cameras = graphtest::Cameras().AvailableCameras();
    const std::vector<std::string> lines = log.Restore();

    for (const auto& camera : cameras) EXPECT_FALSE(camera.routes.pipeWire) << camera.name;
    // Silence passes too. The message is only built when the check fails, and then there are at
    // least two lines, so front() has one to return.
    EXPECT_LE(lines.size(), 1u) << lines.front();
    for (const std::string& line : lines) {
        EXPECT_NE(line.find("PipeWire is not running"), std::string::npos) << line;
        EXPECT_EQ(line.find("CRITICAL"), std::string::npos) << line;
    }
}

}  // namespace
