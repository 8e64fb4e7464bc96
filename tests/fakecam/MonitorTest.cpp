// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The test device provider: a GstDeviceMonitor lists the plugged-in fake cameras the way the
// v4l2 provider lists real ones, hears them come and go, and keeps real cameras out.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/fakecam/FakeCameras.h"

using fakecam::FakeCameras;

namespace {

// One device as plain strings, so a whole list can be compared with an expected one in a single
// EXPECT_EQ.
struct Listed {
    std::string name, busPath, devicePath, element;
    bool operator==(const Listed&) const = default;
};

// GoogleTest finds this through the argument's namespace and prints readable devices when a
// comparison fails.
std::ostream& operator<<(std::ostream& out, const Listed& d) {
    return out << d.name << " | " << d.busPath << " | " << d.devicePath << " | " << d.element;
}

// Only borrows `device`; the caller still releases it. Strings that GStreamer returns as copies
// are freed here once they are in `listed`.
Listed Describe(GstDevice* device) {
    Listed listed;
    gchar* name = gst_device_get_display_name(device);
    listed.name = name;
    g_free(name);
    GstStructure* properties = gst_device_get_properties(device);
    // This string belongs to the structure, so it is copied before the structure is freed.
    listed.busPath = gst_structure_get_string(properties, "device.bus_path");
    gst_structure_free(properties);
    gchar* path = nullptr;
    g_object_get(device, "device-path", &path, nullptr);
    listed.devicePath = path;
    g_free(path);
    // The element is made only to see which factory and device node an application would get, and
    // is released without ever joining a pipeline. For a fake camera the result reads "v4l2src "
    // and the node's path.
    GstElement* element = gst_device_create_element(device, nullptr);
    gchar* elementDevice = nullptr;
    g_object_get(element, "device", &elementDevice, nullptr);
    listed.element =
        std::string(GST_OBJECT_NAME(gst_element_get_factory(element))) + " " + elementDevice;
    g_free(elementDevice);
    gst_object_unref(element);
    return listed;
}

// Each test gets a new monitor that is not started yet, because what it lists before starting is
// tested too. TearDown stops it before the camera files go.
class Monitor : public testing::Test {
protected:
    void SetUp() override {
        monitor_ = gst_device_monitor_new();
        // Null caps leave the filter on the device class alone, whatever formats a camera offers.
        gst_device_monitor_add_filter(monitor_, "Video/Source", nullptr);
    }
    void TearDown() override {
        gst_device_monitor_stop(monitor_);
        gst_object_unref(monitor_);
        FakeCameras::RemoveAll();
    }

    std::vector<Listed> Devices() {
        std::vector<Listed> devices;
        GList* list = gst_device_monitor_get_devices(monitor_);
        for (GList* item = list; item; item = item->next)
            devices.push_back(Describe(GST_DEVICE(item->data)));
        // The list and a reference to each device in it belong to the caller; both are released
        // here.
        g_list_free_full(list, gst_object_unref);
        // Sorting by node path makes the result independent of the order in which devices were
        // found, so camera "a" comes before "b".
        std::sort(devices.begin(), devices.end(),
                  [](const Listed& a, const Listed& b) { return a.devicePath < b.devicePath; });
        return devices;
    }

    // The next device-added or device-removed message, as "added <name>" or "removed <name>".
    std::string NextChange() {
        GstBus* bus = gst_device_monitor_get_bus(monitor_);
        // Messages of other types that are ahead in the queue are discarded. Each call takes one
        // change off the bus, so tests must ask for changes in the order they happen.
        GstMessage* message = gst_bus_timed_pop_filtered(
            bus, 5 * GST_SECOND,
            GstMessageType(GST_MESSAGE_DEVICE_ADDED | GST_MESSAGE_DEVICE_REMOVED));
        gst_object_unref(bus);
        // A timeout becomes an ordinary string, so the caller's comparison fails with a readable
        // message.
        if (!message) return "nothing";
        GstDevice* device = nullptr;
        bool added = GST_MESSAGE_TYPE(message) == GST_MESSAGE_DEVICE_ADDED;
        if (added)
            gst_message_parse_device_added(message, &device);
        else
            gst_message_parse_device_removed(message, &device);
        std::string change = std::string(added ? "added " : "removed ") + Describe(device).name;
        // Parsing the message gave us our own reference to the device, separate from the
        // message's.
        gst_object_unref(device);
        gst_message_unref(message);
        return change;
    }

    GstDeviceMonitor* monitor_ = nullptr;
};

TEST_F(Monitor, TheFakeProviderRunsBesideTheRealOnes) {
    // GST_PLUGIN_FEATURE_RANK only ranks element factories in GStreamer 1.22, and the
    // application shows hidden providers' devices: the v4l2 provider runs, and finds no camera
    // because the fake keeps real nodes closed (FAKECAM_HIDE_REAL_CAMERAS).
    ASSERT_TRUE(gst_device_monitor_start(monitor_));
    gchar** providers = gst_device_monitor_get_providers(monitor_);
    std::vector<std::string> names;
    for (gchar** name = providers; name && *name; ++name) names.emplace_back(*name);
    g_strfreev(providers);
    EXPECT_NE(std::find(names.begin(), names.end(), "fakecamdeviceprovider"), names.end());
    // No camera was added, so any device listed here would be one the fake should have hidden.
    EXPECT_TRUE(Devices().empty());
}

TEST_F(Monitor, ListsPluggedInCamerasLikeTheV4l2Provider) {
    // Both cameras have the same card name; only the bus path and the node tell them apart.
    std::string first = FakeCameras::AddCamera(
        "a", {"card=USB Camera", "bus=usb-0000:00:14.0-2", "formats=YUYV:640x480@30"});
    std::string second = FakeCameras::AddCamera(
        "b", {"card=USB Camera", "bus=usb-0000:00:14.0-10", "formats=MJPG:1920x1080@30"});
    // This camera and the unplugged one below are missing from `expected`: neither may be listed.
    FakeCameras::AddCamera("meta", {"card=USB Camera", "fail=metadata_only"});
    FakeCameras::AddCamera("out", {"card=Unplugged"});
    FakeCameras::Unplug("out");
    std::vector<Listed> expected = {
        {"USB Camera", "usb-0000:00:14.0-2", first, "v4l2src " + first},
        {"USB Camera", "usb-0000:00:14.0-10", second, "v4l2src " + second},
    };
    // Before the start the monitor probes its providers for this call; once started it answers
    // from the devices they track. Both ways must give the same list.
    EXPECT_EQ(Devices(), expected) << "probed without starting";
    ASSERT_TRUE(gst_device_monitor_start(monitor_));
    EXPECT_EQ(Devices(), expected) << "started";

    GList* list = gst_device_monitor_get_devices(monitor_);
    for (GList* item = list; item; item = item->next) {
        GstDevice* device = GST_DEVICE(item->data);
        EXPECT_TRUE(gst_device_has_classes(device, "Video/Source"));
        GstCaps* caps = gst_device_get_caps(device);
        GstCaps* yuyv =
            gst_caps_from_string("video/x-raw,format=YUY2,width=640,height=480,framerate=30/1");
        GstCaps* mjpeg = gst_caps_from_string("image/jpeg,width=1920,height=1080,framerate=30/1");
        // The loop does not know which of the two cameras it holds, so matching either camera's
        // format is enough.
        EXPECT_TRUE(gst_caps_can_intersect(caps, yuyv) || gst_caps_can_intersect(caps, mjpeg));
        gst_caps_unref(yuyv);
        gst_caps_unref(mjpeg);
        gst_caps_unref(caps);
    }
    g_list_free_full(list, gst_object_unref);
}

TEST_F(Monitor, HearsUnplugAndReplug) {
    FakeCameras::AddCamera("a", {"card=Desk Camera"});
    ASSERT_TRUE(gst_device_monitor_start(monitor_));
    // The camera present at the start is announced as well. Its message must be taken off the bus
    // first, or the next call would return it in place of the removal.
    EXPECT_EQ(NextChange(), "added Desk Camera") << "the camera found at start";
    ASSERT_EQ(Devices().size(), 1u);
    FakeCameras::Unplug("a");
    EXPECT_EQ(NextChange(), "removed Desk Camera");
    EXPECT_TRUE(Devices().empty());
    FakeCameras::Replug("a");
    // A replugged camera is announced as a new device under the same name.
    EXPECT_EQ(NextChange(), "added Desk Camera");
    FakeCameras::AddCamera("b", {"card=Second Camera"});
    EXPECT_EQ(NextChange(), "added Second Camera");
    EXPECT_EQ(Devices().size(), 2u);
}

}  // namespace
