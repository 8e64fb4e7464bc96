// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The camera discovery as an object with an owner, on the fake USB cameras and a PipeWire of the
// test's own: it leaves no thread behind when it ends; a camera looked for by name is found among
// the V4L2 devices without following them and without contacting PipeWire, under the name the
// full list gives it; PipeWire is asked for a name no V4L2 camera has.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/gst/GstBackend.h"
#include "platform/gst/cameras/CameraDiscovery.h"
#include "platform/gst/core/GstPtr.h"
#include "platform/helper/Helper.h"
#include "platform/toolkit/UniqueFd.h"
#include "tests/doubles/TempFolder.h"
#include "tests/fakecam/FakeCameras.h"
#include "tests/integration/GraphTestSupport.h"
#include "tests/pipewire/PipeWireSession.h"

using namespace graphtest;
using fakecam::FakeCameras;
using gstplatform::CameraDiscovery;

namespace {

int ThreadCount() {
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.') ++count;
        closedir(tasks);
    }
    return count;
}

std::string NodeOf(const std::shared_ptr<GstDevice>& device) {
    gstplatform::StructurePtr properties(gst_device_get_properties(device.get()));
    const gchar* node =
        properties ? gst_structure_get_string(properties.get(), "device.path") : nullptr;
    return node ? node : "";
}

// PIPEWIRE_REMOTE set for as long as this lives.
class PipeWireRemote {
public:
    explicit PipeWireRemote(const std::string& path) {
        if (const char* old = std::getenv("PIPEWIRE_REMOTE")) old_ = old;
        setenv("PIPEWIRE_REMOTE", path.c_str(), 1);
    }
    ~PipeWireRemote() {
        if (old_)
            setenv("PIPEWIRE_REMOTE", old_->c_str(), 1);
        else
            unsetenv("PIPEWIRE_REMOTE");
    }

private:
    std::optional<std::string> old_;
};

// A socket where PipeWire's would be, that takes connections into its backlog and answers none:
// Contacted() tells whether anyone connected.
class ListeningSocket {
public:
    explicit ListeningSocket(const std::string& path)
        : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        listening_ =
            fd_.IsValid() &&
            ::bind(fd_.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(fd_.Get(), 8) == 0;
    }
    bool Listening() const { return listening_; }
    bool Contacted() {
        toolkit::UniqueFd accepted(::accept4(fd_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (accepted.IsValid()) accepted_.push_back(std::move(accepted));
        return !accepted_.empty();
    }

private:
    toolkit::UniqueFd fd_;
    bool listening_ = false;
    std::vector<toolkit::UniqueFd> accepted_;
};

class CameraDiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override { InstallBackend(); }
    void TearDown() override { FakeCameras::RemoveAll(); }

    // Two cameras of one model, numbered by port ("-10" after "-2"), and another.
    void PlugThree() {
        FakeCameras::AddCamera("b", {"card=USB Camera", "bus=usb-0000:00:14.0-10"});
        FakeCameras::AddCamera("a", {"card=USB Camera", "bus=usb-0000:00:14.0-2"});
        FakeCameras::AddCamera("c", {"card=HD Webcam", "bus=usb-0000:00:14.0-3"});
    }

    fakes::TempFolder folder;
};

TEST_F(CameraDiscoveryTest, FollowsCamerasUntilItEndsAndLeavesNoThreadBehind) {
    if (!pipewiretest::Installed()) GTEST_SKIP() << "pipewire or wireplumber is missing";
    PlugThree();
    pipewiretest::PipeWireSession session;
    pipewiretest::ProvidedCamera provided("PipeWire Test Camera");
    const int before = ThreadCount();
    {
        CameraDiscovery discovery;
        int changes = 0;
        std::shared_ptr<void> watch = discovery.Watch([&] { ++changes; });
        ASSERT_TRUE(WaitFor([&] { return discovery.AvailableCameras().size() == 5; }))
            << discovery.AvailableCameras().size() << " cameras\n"
            << session.Output();
        EXPECT_TRUE(discovery.FollowsV4l2());
        EXPECT_GT(ThreadCount(), before) << "it follows from threads of its own";
        FakeCameras::Unplug("c");
        EXPECT_TRUE(WaitFor([&] { return changes > 0; })) << "an unplug is told";

        discovery.End();
        EXPECT_EQ(ThreadCount(), before) << "every thread it started is joined as it ends";
        EXPECT_FALSE(discovery.FollowsV4l2());
        const int told = changes;
        FakeCameras::Replug("c");
        EXPECT_EQ(discovery.FindCameras([](const std::string& name) { return name != kTestCamera; })
                      .size(),
                  3u)
            << "what holds it still finds V4L2 cameras, by probing";
        EXPECT_FALSE(discovery.FollowsV4l2()) << "and starts nothing again";
        EXPECT_EQ(ThreadCount(), before);
        // What the providers posted before the end comes to nothing.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(changes, told);
    }
    EXPECT_EQ(ThreadCount(), before);
}

TEST_F(CameraDiscoveryTest, FindsAV4l2CameraByNameWithoutFollowingOrContactingPipeWire) {
    PlugThree();
    const std::string socketPath = folder.File("pipewire-0");
    ListeningSocket pipeWire(socketPath);
    ASSERT_TRUE(pipeWire.Listening()) << std::strerror(errno);
    PipeWireRemote remote(socketPath);
    const int before = ThreadCount();

    CameraDiscovery discovery;
    struct Case {
        const char* name;
        const char* id;  // the fake camera found
    };
    const Case cases[] = {{"USB Camera", "a"}, {"USB Camera #2", "b"}, {"HD Webcam", "c"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<gstplatform::AvailableCamera> found = discovery.FindCamera(c.name);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->name, c.name);
        ASSERT_TRUE(found->routes.v4l2);
        EXPECT_EQ(NodeOf(found->routes.v4l2), FakeCameras::Node(c.id));
        EXPECT_FALSE(found->routes.pipeWire);
        EXPECT_FALSE(found->routes.pipeWireAsked);
    }
    ASSERT_TRUE(discovery.FindCamera(kTestCamera).has_value());
    EXPECT_FALSE(discovery.FollowsV4l2()) << "no provider started";
    EXPECT_EQ(ThreadCount(), before) << "no thread started";
    EXPECT_FALSE(discovery.AskedPipeWire());
    EXPECT_FALSE(pipeWire.Contacted()) << "PipeWire was contacted for a V4L2 camera's name";

    // A name no V4L2 camera has is looked for in PipeWire too.
    EXPECT_FALSE(discovery.FindCamera("No Such Camera").has_value());
    EXPECT_TRUE(discovery.AskedPipeWire());
    EXPECT_TRUE(WaitFor([&] { return pipeWire.Contacted(); }));
    // Its PipeWire waits for an answer that never comes; ending cuts that short.
    discovery.End();
    EXPECT_EQ(ThreadCount(), before);
}

TEST_F(CameraDiscoveryTest, AFoundCameraHasTheNameAndDeviceTheFullListGivesIt) {
    PlugThree();
    FakeCameras::AddCamera("d", {"card=USB Camera", "bus=usb-0000:00:14.0-1"});
    PipeWireRemote remote(folder.File("no-pipewire-here"));
    CameraDiscovery listing, finding;
    const std::vector<gstplatform::AvailableCamera> all = listing.AvailableCameras();
    ASSERT_EQ(all.size(), 5u);
    for (const gstplatform::AvailableCamera& listed : all) {
        SCOPED_TRACE(listed.name);
        const std::optional<gstplatform::AvailableCamera> found = finding.FindCamera(listed.name);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->name, listed.name);
        EXPECT_EQ(found->routes.v4l2 ? NodeOf(found->routes.v4l2) : "",
                  listed.routes.v4l2 ? NodeOf(listed.routes.v4l2) : "");
    }
    EXPECT_FALSE(finding.FollowsV4l2());
    EXPECT_TRUE(listing.FollowsV4l2());
}

TEST_F(CameraDiscoveryTest, AGraphFindsACameraByNameWithTheLeastWorkAndListsOncePerGraph) {
    PlugThree();
    {
        const std::string socketPath = folder.File("pipewire-0");
        ListeningSocket pipeWire(socketPath);
        PipeWireRemote remote(socketPath);
        InstallBackend();  // a discovery that has started nothing
        auto graph = CreateFilgraphManager();
        auto named =
            graph->RegFiltersNamed([](const std::string& name) { return name == "USB Camera #2"; });
        ASSERT_EQ(named.size(), 1u);
        ASSERT_TRUE(named[0]->Filter());
        auto decompressor = graph->RegFiltersNamed(
            [](const std::string& name) { return name == "AVI Decompressor"; });
        ASSERT_EQ(decompressor.size(), 1u);
        // The helper's check of a name, as the snapshot command makes it, finds it the same way.
        auto enumerator = Helper::CreateDeviceEnumerator();
        auto item = enumerator->FindDevice(Helper::kVideoInputDeviceCategory, "HD Webcam");
        ASSERT_TRUE(item);
        EXPECT_EQ(item->DeviceName(), "HD Webcam");
        EXPECT_FALSE(enumerator->FindDevice("{33D9A762-90C8-11D0-BD43-00A0C911CE86}", "HD Webcam"))
            << "another category lists nothing";
        EXPECT_FALSE(Cameras().FollowsV4l2());
        EXPECT_FALSE(Cameras().AskedPipeWire());
        EXPECT_FALSE(pipeWire.Contacted());
    }

    // The whole collection is listed once per graph (the builder asks at every filter it adds).
    PipeWireRemote remote(folder.File("no-pipewire-here"));
    InstallBackend();
    auto graph = CreateFilgraphManager();
    const std::size_t listed = graph->RegFilterCollection().size();
    FakeCameras::Unplug("c");
    EXPECT_TRUE(WaitFor(
        [&] { return CreateFilgraphManager()->RegFilterCollection().size() == listed - 1; }));
    EXPECT_EQ(graph->RegFilterCollection().size(), listed);
}

}  // namespace
