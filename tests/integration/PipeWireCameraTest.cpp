// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Cameras that PipeWire offers, on a real PipeWire daemon and session manager of the test's own
// with camera nodes offered by a second process (tests/pipewire): listed, started, snapped and
// saved like any camera; a camera whose node goes or whose PipeWire stops fails as unplugged and
// is listed again when it returns; a V4L2 camera that PipeWire also offers is listed once and
// reached through PipeWire only while its device is busy or closed to us; a start that PipeWire
// cannot complete (no session manager links it, or no format the program can show) fails within
// the start wait and says why.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <QTest>
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>

#include "app/Messages.h"
#include "export/GPP2J.h"
#include "platform/gst/cameras/CameraDiscovery.h"
#include "platform/gst/controls/CameraControls.h"
#include "platform/gst/controls/V4l2Controls.h"
#include "platform/gst/core/GstInit.h"
#include "platform/gst/core/GstPtr.h"
#include "platform/gst/graph/GraphObjects.h"
#include "platform/gst/graph/GstFilgraph.h"
#include "platform/helper/Helper.h"
#include "platform/toolkit/PropertyBag.h"
#include "preview/DSPreview.h"
#include "tests/doubles/TempFolder.h"
#include "tests/fakecam/FakeCameras.h"
#include "tests/fakecam/fakecam_pattern.h"
#include "tests/integration/GraphTestSupport.h"
#include "tests/integration/LivePreview.h"
#include "tests/pipewire/PipeWireSession.h"
#include "tests/seams/GstTesting.h"

using namespace graphtest;
using fakecam::FakeCameras;
using pipewiretest::PipeWireSession;
using pipewiretest::ProvidedCamera;
using QuartzTypeLib::FailureCause;
using ::testing::HasSubstr;

namespace {

constexpr const char* kPipeWireCamera = "PipeWire Test Camera";

// The names the add dialog lists: the helper's device enumeration.
std::vector<std::string> DialogNames() {
    std::vector<std::string> names;
    for (const auto& item : Helper::CreateDeviceEnumerator()
                                ->EnumerateCategory(Helper::kVideoInputDeviceCategory)
                                ->Items())
        names.push_back(item->DeviceName());
    return names;
}

bool Listed(const std::string& name) {
    const std::vector<std::string> names = DialogNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

// How many of this process's mappings of PipeWire's shared memory could hold a frame of
// `frameBytes` (the others hold a few kB of control data of each connection).
int PipeWireFrameMappings(std::size_t frameBytes) {
    int mappings = 0;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.find("pipewire-memfd") == std::string::npos) continue;
        // "start-end perms offset device inode path", addresses in hex.
        std::size_t start = 0, end = 0;
        if (std::sscanf(line.c_str(), "%zx-%zx", &start, &end) == 2 && end - start >= frameBytes)
            ++mappings;
    }
    return mappings;
}

class PipeWireCamera : public LivePreview {
protected:
    void SetUp() override {
        if (!pipewiretest::Installed()) GTEST_SKIP() << "pipewire or wireplumber is missing";
        LivePreview::SetUp();
        ASSERT_TRUE(gstplatform::HasElement("pipewiresrc"));
        session = std::make_unique<PipeWireSession>(manager);
    }
    void TearDown() override {
        LivePreview::TearDown();
        cameras.clear();
        session.reset();
        FakeCameras::RemoveAll();
        // The list follows PipeWire going away on its own thread; let it settle.
        WaitFor([] { return graphtest::Cameras().AvailableCameras().size() == 1; });
    }

    // Offers a camera node and waits until the add dialog lists `listedAs`.
    ProvidedCamera& Provide(const std::string& description,
                            const std::vector<std::string>& properties = {},
                            const std::string& listedAs = "",
                            const std::string& rawFormat = "YUY2") {
        cameras.push_back(std::make_unique<ProvidedCamera>(description, properties, rawFormat));
        const std::string name = listedAs.empty() ? description : listedAs;
        EXPECT_TRUE(WaitFor([&] { return Listed(name) && PipeWireNodes() > 0; }))
            << name << " was not listed\n"
            << cameras.back()->Output() << session->Output();
        return *cameras.back();
    }

    // The camera nodes PipeWire offers now, paired with a V4L2 device or not.
    static int PipeWireNodes() {
        int nodes = 0;
        for (const auto& camera : graphtest::Cameras().AvailableCameras())
            nodes += camera.routes.pipeWire != nullptr;
        return nodes;
    }

    pipewiretest::SessionManager manager = pipewiretest::SessionManager::Running;
    std::unique_ptr<PipeWireSession> session;
    std::vector<std::unique_ptr<ProvidedCamera>> cameras;
};

TEST_F(PipeWireCamera, IsListedStartsShowsItsPictureAndIsSnappedAndSaved) {
    Provide(kPipeWireCamera);
    const std::vector<std::string> names = DialogNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), kPipeWireCamera), 1);

    ASSERT_TRUE(preview->StartCamera(kPipeWireCamera))
        << preview->Error << " " << preview->Failure().reason << session->Output();
    EXPECT_EQ(preview->Error, 0);
    EXPECT_DOUBLE_EQ(preview->AspectRatio(), 0.75);
    const std::vector<gstplatform::VideoFormat> formats = Source().Formats();
    ASSERT_EQ(formats.size(), 1u) << "the node's one format, for the pin's page";
    EXPECT_EQ(formats[0].Serialize(), "640x480@30/1:YUY2");
    EXPECT_TRUE(Source().DeviceNode().empty()) << "no V4L2 device behind it";
    EXPECT_TRUE(WaitFor([&] { return ShowsBars(Picture()); }));

    std::shared_ptr<ole::IPictureDisp> snapshot = preview->Snap();
    ASSERT_TRUE(snapshot) << preview->Error;
    fakes::TempFolder folder;
    const std::string file = folder.File("shot.jpg");
    ASSERT_TRUE(GPP2J::SharedWriter().JpegSaveFromPicture(snapshot, 70, file));
    const QImage decoded = DecodeWithDjpeg(file);
    EXPECT_EQ(decoded.size(), QSize(640, 480));
    EXPECT_TRUE(ShowsBars(decoded));
    EXPECT_TRUE(WaitFor([&] { return ShowsBars(Picture()); })) << "it runs on after the snap";
    EXPECT_TRUE(graphErrors.empty()) << preview->Failure().reason;
}

TEST_F(PipeWireCamera, StartsAgainAfterEveryStop) {
    Provide(kPipeWireCamera);
    for (int cycle = 0; cycle < 20; ++cycle) {
        ASSERT_TRUE(preview->StartCamera(kPipeWireCamera))
            << "cycle " << cycle << ": " << preview->Failure().reason << session->Output();
        preview->StopCamera();
    }
}

// A node whose picture format PipeWire has no name for reaches the program as raw video of no
// format: nothing the program can show. The start fails at once, and says so.
TEST_F(PipeWireCamera, ANodeOfAFormatPipeWireDoesNotNameFailsSayingThereIsNothingToShow) {
    Provide(kPipeWireCamera, {}, "", pipewiretest::kUnnamedFormat);
    EXPECT_FALSE(preview->StartCamera(kPipeWireCamera));
    EXPECT_EQ(preview->Error, DSPreview::kStartFailed);
    EXPECT_EQ(preview->Failure().cause, FailureCause::NoShowableFormat)
        << preview->Failure().reason;
    EXPECT_THAT(
        app::messages::CameraDidNotStart(kPipeWireCamera, preview->Error, preview->Failure()),
        HasSubstr("offers no picture format Stillframe can show"));
    EXPECT_FALSE(preview->HasGraph());
}

// PipeWire with no session manager, as on a desktop where WirePlumber is not running: it lists
// the camera's node, but links no stream to it.
class PipeWireWithoutSessionManager : public PipeWireCamera {
protected:
    PipeWireWithoutSessionManager() { manager = pipewiretest::SessionManager::None; }
};

// pipewiresrc waits 30 s for a link that never comes, and holds up the window meanwhile; the
// start gives up at the end of the start wait instead, and says what went wrong. (A start that
// waited on would fail with GStreamer's "Internal data stream error.", no cause of ours.)
TEST_F(PipeWireWithoutSessionManager, AStartFailsSayingTheMediaServiceDidNotConnectTheCamera) {
    Provide(kPipeWireCamera);
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(preview->StartCamera(kPipeWireCamera)) << "attempt " << attempt;
        EXPECT_EQ(preview->Error, DSPreview::kStartFailed);
        EXPECT_EQ(preview->Failure().cause, FailureCause::NotLinked)
            << preview->Failure().reason << session->Output();
        EXPECT_THAT(
            app::messages::CameraDidNotStart(kPipeWireCamera, preview->Error, preview->Failure()),
            HasSubstr("Is WirePlumber running?"));
        EXPECT_FALSE(preview->HasGraph());
    }
    // The failed graphs are gone, their start watches' threads joined: what they could still
    // report is queued to the GUI thread already.
    ASSERT_TRUE(RunQueuedCalls());
    EXPECT_TRUE(graphErrors.empty()) << "the failed start is not reported again";
}

// How a running camera's PipeWire side goes away, and how it comes back.
struct GoneCase {
    const char* what;
    void (*takeAway)(PipeWireSession&, ProvidedCamera&);
    void (*bringBack)(std::unique_ptr<PipeWireSession>&);
};

class PipeWireCameraGone : public PipeWireCamera, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(PipeWireCameraGone, FailsOnceAsUnpluggedWithoutSpinningAndIsListedAgainWhenBack) {
    ProvidedCamera& camera = Provide(kPipeWireCamera);
    ASSERT_TRUE(preview->StartCamera(kPipeWireCamera)) << preview->Failure().reason;
    // Each change of the list is told once, a moment after the list shows it: the camera's
    // arrival may still be told after this watch begins. What the list shows as each is told
    // tells the going from the return.
    int listChanges = 0;
    bool goneTold = false, returnTold = false;
    std::shared_ptr<void> watch = graphtest::Cameras().Watch([&] {
        ++listChanges;
        const bool listed = Listed(kPipeWireCamera);
        returnTold = returnTold || (goneTold && listed);
        goneTold = goneTold || !listed;
    });

    GetParam().takeAway(*session, camera);
    ASSERT_TRUE(WaitFor([&] { return !graphErrors.empty(); }));
    EXPECT_EQ(preview->Failure().cause, FailureCause::NotConnected) << preview->Failure().reason;
    preview->StopCamera();  // as the window does on the failure
    ASSERT_TRUE(WaitFor([&] { return goneTold; })) << "its going is told";
    // Whatever would go on once it is gone (a failure reported again, the list told again and
    // again) shows within a second.
    EXPECT_FALSE(QTest::qWaitFor([&] { return graphErrors.size() > 1 || listChanges > 2; }, 1000))
        << graphErrors.size() << " failures reported, the list told " << listChanges << " times";
    EXPECT_EQ(graphErrors, std::vector<int>{DSPreview::kGraphFailed}) << "reported once";
    EXPECT_FALSE(Listed(kPipeWireCamera));
    EXPECT_FALSE(preview->StartCamera(kPipeWireCamera));
    EXPECT_EQ(preview->Error, 1) << "not in the list";

    GetParam().bringBack(session);
    cameras.clear();
    Provide(kPipeWireCamera);
    EXPECT_TRUE(WaitFor([&] { return returnTold; })) << "its return is told, which restarts it";
    EXPECT_LE(listChanges, 3) << "told as it came (perhaps), went and came back: nothing goes on "
                                 "once it is gone";
    ASSERT_TRUE(preview->StartCamera(kPipeWireCamera)) << preview->Failure().reason;
    EXPECT_TRUE(WaitFor([&] { return ShowsBars(Picture()); }));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PipeWireCameraGone,
    ::testing::Values(GoneCase{"ItsNodeIsRemoved",
                               [](PipeWireSession&, ProvidedCamera& camera) { camera.Stop(); },
                               [](std::unique_ptr<PipeWireSession>&) {}},
                      GoneCase{"PipeWireStops",
                               [](PipeWireSession& session, ProvidedCamera&) { session.Stop(); },
                               [](std::unique_ptr<PipeWireSession>& session) {
                                   session = std::make_unique<PipeWireSession>();
                               }}),
    [](const auto& info) { return std::string(info.param.what); });

// The static pad `name` of the element of `factory` in the running camera's graph (its last, if
// several); nullptr when there is none.
GstPad* PadOf(GstElement* pipeline, const char* factory, const char* name) {
    GstPad* pad = nullptr;
    GstIterator* elements = gst_bin_iterate_recurse(GST_BIN(pipeline));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(elements, &item) == GST_ITERATOR_OK) {
        auto* element = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory* made = gst_element_get_factory(element);
        if (made && g_str_equal(GST_OBJECT_NAME(made), factory)) {
            if (pad) gst_object_unref(pad);
            pad = gst_element_get_static_pad(element, name);
        }
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(elements);
    return pad;
}

// Holds the next frame that reaches the renderer until released: the renderer reads it only
// afterwards, and the camera's streaming thread waits meanwhile.
class HeldFrame {
public:
    explicit HeldFrame(GstElement* pipeline) : pad_(PadOf(pipeline, "appsink", "sink")) {
        if (pad_)
            probe_ =
                gst_pad_add_probe(pad_, GST_PAD_PROBE_TYPE_BUFFER, &HeldFrame::Hold, this, nullptr);
    }
    ~HeldFrame() {
        Release();
        if (pad_) {
            gst_pad_remove_probe(pad_, probe_);
            gst_object_unref(pad_);
        }
    }
    bool Holding() {
        std::lock_guard lock(mutex_);
        return holding_;
    }
    // Whether the held frame's memory is a view of another buffer's (pipewiresrc's own buffers
    // are views of PipeWire's memory).
    bool ViewOfAnotherBuffer() {
        std::lock_guard lock(mutex_);
        return viewOfAnotherBuffer_;
    }
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    // The streaming thread.
    static GstPadProbeReturn Hold(GstPad*, GstPadProbeInfo* info, gpointer self) {
        auto* held = static_cast<HeldFrame*>(self);
        std::unique_lock lock(held->mutex_);
        if (held->released_) return GST_PAD_PROBE_OK;
        held->holding_ = true;
        held->viewOfAnotherBuffer_ =
            gst_buffer_get_parent_buffer_meta(GST_PAD_PROBE_INFO_BUFFER(info)) != nullptr;
        held->changed_.wait(lock, [held] { return held->released_; });
        return GST_PAD_PROBE_OK;
    }

    GstPad* pad_ = nullptr;
    gulong probe_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = false, released_ = false, viewOfAnotherBuffer_ = false;
};

// PipeWire unmaps its memory when its connection goes, whatever still reads it: a frame of it on
// its way through the graph then crashes the renderer. Frames leave the source in memory of their
// own. The test holds a frame before the renderer until PipeWire's frame memory is gone.
TEST_F(PipeWireCamera, AFrameOnItsWayWhenPipeWireStopsIsStillReadable) {
    Provide(kPipeWireCamera);
    ASSERT_TRUE(preview->StartCamera(kPipeWireCamera)) << preview->Failure().reason;
    auto filter = std::dynamic_pointer_cast<gstplatform::FilterInfo>(preview->CaptureFilter());
    HeldFrame frame(filter->Graph()->Pipeline());
    ASSERT_TRUE(WaitFor([&] { return frame.Holding(); }));
    EXPECT_FALSE(frame.ViewOfAnotherBuffer()) << "the frame is PipeWire's memory";

    constexpr std::size_t kFrameBytes = 640 * 480 * 2;  // the node's 640 x 480 YUY2
    ASSERT_GT(PipeWireFrameMappings(kFrameBytes), 0) << "the stream's frames are shared memory";

    session->Stop();
    ASSERT_TRUE(WaitFor([&] { return !graphErrors.empty(); }));
    // PipeWire's memory goes with its connection; the frame is converted only after that.
    ASSERT_TRUE(WaitFor([] { return PipeWireFrameMappings(kFrameBytes) == 0; }))
        << "PipeWire's frame memory is still mapped";
    const std::shared_ptr<GstSample> before = Graph()->NewestFrame().sample;
    frame.Release();
    ASSERT_TRUE(WaitFor([&] { return Graph()->NewestFrame().sample != before; }))
        << "the held frame reaches the renderer";
    EXPECT_TRUE(ShowsBars(Picture())) << "it is read whole for a snapshot";
    preview->StopCamera();
    EXPECT_EQ(preview->Failure().cause, FailureCause::NotConnected);
}

// pipewiresrc renegotiates by connecting a new stream to the node, and a new connection made
// as the node goes crashed or hung the program. The camera's format is fixed: a request to
// renegotiate from the graph (one comes as the decoder links, on every start) stops before it.
TEST_F(PipeWireCamera, KeepsItsStreamWhenTheGraphAsksToRenegotiate) {
    Provide(kPipeWireCamera);
    ASSERT_TRUE(preview->StartCamera(kPipeWireCamera)) << preview->Failure().reason;
    GstElement* pipeline = Graph()->Pipeline();
    HeldFrame frame(pipeline);
    ASSERT_TRUE(WaitFor([&] { return frame.Holding(); }));
    gstplatform::PadPtr source(PadOf(pipeline, "pipewiresrc", "src"));
    gstplatform::PadPtr renderer(PadOf(pipeline, "appsink", "sink"));
    ASSERT_TRUE(source && renderer);

    // The streaming thread, held, cannot act on a request meanwhile (nor on the start's).
    gst_pad_push_event(renderer.get(), gst_event_new_reconfigure());
    EXPECT_FALSE(gst_pad_needs_reconfigure(source.get()));
    frame.Release();
    EXPECT_TRUE(WaitFor([&] { return ShowsBars(Picture()); }));
    EXPECT_TRUE(graphErrors.empty()) << preview->Failure().reason;
}

// A V4L2 camera that the desktop's session manager also offers through PipeWire: the node
// carries the device's path (or bus path), and the provider's different description.
constexpr const char* kUsbCamera =
    "card=USB Camera\nbus=usb-0000:00:14.0-2\nformats=YUYV:640x480@30";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

struct BothWaysCase {
    const char* what;
    const char* failure;  // the fake's failure mode, or ""
    bool streamedElsewhere;
    bool throughPipeWire;
};

class CameraSeenBothWays : public PipeWireCamera,
                           public ::testing::WithParamInterface<BothWaysCase> {
protected:
    std::string PlugBothWays(const std::string& failure) {
        const std::string node = FakeCameras::AddCamera(
            "cam", Lines(std::string(kUsbCamera) + (failure.empty() ? "" : "\nfail=" + failure)));
        Provide("USB Camera (V4L2)", {"api.v4l2.path=" + node}, "USB Camera");
        return node;
    }
};

TEST_P(CameraSeenBothWays, IsListedOnceUnderItsDeviceNameAndRunsThroughPipeWireOnlyWhenItMust) {
    const BothWaysCase& c = GetParam();
    const std::string node = PlugBothWays(c.failure);
    EXPECT_EQ(DialogNames(), (std::vector<std::string>{"USB Camera", "Test Pattern Camera"}));

    std::unique_ptr<fakecam::StreamingProcess> other;
    if (c.streamedElsewhere) {
        other = std::make_unique<fakecam::StreamingProcess>("cam");
        ASSERT_TRUE(other->WaitUntilStreaming()) << other->Output();
    }
    ASSERT_TRUE(preview->StartCamera("USB Camera")) << preview->Failure().reason;
    if (c.throughPipeWire)
        EXPECT_TRUE(WaitFor([&] { return ShowsBars(Picture()); })) << "PipeWire's picture";
    else
        EXPECT_TRUE(WaitFor([&] { return ShowsQuadrants(Picture()); })) << "the device's own";
    EXPECT_EQ(Source().DeviceNode(), node) << "its controls are the device's either way";
    EXPECT_TRUE(graphErrors.empty()) << preview->Failure().reason;
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraSeenBothWays,
                         ::testing::Values(BothWaysCase{"Free", "", false, false},
                                           BothWaysCase{"StreamedByAnotherProgram", "", true, true},
                                           BothWaysCase{"ClosedToUs", "eacces_open", false, true},
                                           BothWaysCase{"BusyAtOpen", "busy_open", false, true}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(CameraSeenBothWays, ThroughPipeWireKeepsTheDevicesControlsAndRememberedValues) {
    const std::string node = PlugBothWays("");
    fakecam::StreamingProcess other("cam");
    ASSERT_TRUE(other.WaitUntilStreaming()) << other.Output();
    // The fake, like a real camera, refuses a manual exposure while automatic exposure is on.
    ASSERT_TRUE(Profiles().WriteControls(
        "USB Camera", {{"auto_exposure", V4L2_EXPOSURE_MANUAL}, {"exposure_time_absolute", 300}}));

    ASSERT_TRUE(preview->StartCamera("USB Camera")) << preview->Failure().reason;
    ASSERT_TRUE(WaitFor([&] { return ShowsBars(Picture()); })) << "through PipeWire";
    std::map<std::string, int> values;
    for (const auto& control : gstplatform::V4l2Device(node).Controls({}))
        values[control.key] = control.value;
    EXPECT_EQ(values["auto_exposure"], V4L2_EXPOSURE_MANUAL);
    EXPECT_EQ(values["exposure_time_absolute"], 300);

    gstplatform::CameraControls controls(Source());
    std::vector<std::string> keys;
    for (const auto& control : controls.List()) keys.push_back(control.key);
    EXPECT_NE(std::find(keys.begin(), keys.end(), "brightness"), keys.end());
    controls.Apply("brightness", 20);
    for (const auto& control : gstplatform::V4l2Device(node).Controls({}))
        if (control.key == "brightness") {
            EXPECT_EQ(control.value, 20);
        }
}

TEST_F(CameraSeenBothWays, IsAlsoFoundByItsBusPath) {
    FakeCameras::AddCamera("cam", Lines(kUsbCamera));
    ASSERT_TRUE(WaitFor([] { return Listed("USB Camera"); }));
    // As the V4L2 provider reports it for that fake camera.
    Provide("USB Camera (V4L2)", {"device.bus-path=usb-0000:00:14.0-2"}, "USB Camera");
    EXPECT_EQ(DialogNames(), (std::vector<std::string>{"USB Camera", "Test Pattern Camera"}));
}

}  // namespace
