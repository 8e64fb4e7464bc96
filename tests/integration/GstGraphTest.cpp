// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The capture graph on the real GStreamer backend with the built-in test camera.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <mutex>
#include <thread>

#include "platform/gst/cameras/CaptureFormats.h"
#include "platform/gst/graph/GstFilgraph.h"
#include "platform/qt/VideoWindow.h"
#include "platform/qt/WindowHandles.h"
#include "tests/integration/GraphTestSupport.h"
#include "tests/seams/GstTesting.h"

using namespace graphtest;

namespace {

class GstGraph : public ::testing::Test {
protected:
    void SetUp() override { InstallBackend(); }

    // Runs the chain and waits until the renderer holds a frame.
    static void RunUntilFrame(Chain& chain) {
        chain.graph->Run();
        ASSERT_TRUE(PollState(*chain.graph, State_Running));
        ASSERT_TRUE(WaitFor([&] { return gstplatform::HasFrame(chain.graph); }));
    }
};

// The backend's own traces go to GStreamer's debug log, category "stillframe", not to ours: a
// camera that starts says at INFO level which format it starts with.
TEST_F(GstGraph, TheBackendTracesInGStreamersDebugLog) {
    // Lines may come from any thread that logs.
    struct Traced {
        std::mutex mutex;
        std::vector<std::string> lines;
        static void Collect(GstDebugCategory* category, GstDebugLevel level, const gchar*,
                            const gchar*, gint, GObject*, GstDebugMessage* message, gpointer self) {
            if (level != GST_LEVEL_INFO ||
                std::string(gst_debug_category_get_name(category)) != "stillframe")
                return;
            auto& traced = *static_cast<Traced*>(self);
            std::lock_guard lock(traced.mutex);
            traced.lines.emplace_back(gst_debug_message_get(message));
        }
    } traced;
    const gboolean wasActive = gst_debug_is_active();
    gst_debug_set_active(TRUE);
    gst_debug_set_threshold_for_name("stillframe", GST_LEVEL_INFO);
    gst_debug_add_log_function(&Traced::Collect, &traced, nullptr);
    StderrCapture log;
    Chain chain = BuildChain();
    const std::vector<std::string> logged = log.Restore();
    gst_debug_remove_log_function(&Traced::Collect);
    gst_debug_unset_threshold_for_name("stillframe");
    gst_debug_set_active(wasActive);

    auto namesCameraAndFormat = [](const std::string& line) {
        return line.find(kTestCamera) != line.npos && line.find("640") != line.npos &&
               line.find("480") != line.npos && line.find("YUY2") != line.npos;
    };
    const auto trace = std::find_if(traced.lines.begin(), traced.lines.end(), namesCameraAndFormat);
    ASSERT_NE(trace, traced.lines.end()) << traced.lines.size() << " lines traced";
    // Our own log lines start with "stillframe: "; GStreamer's default output of the trace may
    // reach stderr too, in its own form.
    for (const std::string& line : logged)
        EXPECT_FALSE(line.rfind("stillframe: ", 0) == 0 && line.find(*trace) != line.npos) << line;
}

TEST_F(GstGraph, RunsTheTestCameraAndHandsOutUprightFrames) {
    Chain chain = BuildChain();
    auto video = QueryInterface<IBasicVideo2>(chain.graph);
    // The size is known from the fixed format before anything runs.
    EXPECT_EQ(video->VideoWidth(), 640);
    EXPECT_EQ(video->VideoHeight(), 480);
    EXPECT_EQ(chain.graph->GetState(0), State_Stopped);
    RunUntilFrame(chain);

    std::vector<std::uint8_t> buffer(40 + 640 * 480 * 4 + 160, 0xAB);
    std::int32_t size = std::int32_t(buffer.size());
    video->GetCurrentImage(size, buffer.data());
    EXPECT_EQ(size, 40 + 640 * 480 * 4);
    auto u32 = [&](int at) {
        return std::uint32_t(buffer[at] | buffer[at + 1] << 8 | buffer[at + 2] << 16 |
                             buffer[at + 3] << 24);
    };
    auto u16 = [&](int at) { return std::uint16_t(buffer[at] | buffer[at + 1] << 8); };
    EXPECT_EQ(u32(0), 40u);              // biSize
    EXPECT_EQ(u32(4), 640u);             // biWidth
    EXPECT_EQ(u32(8), 480u);             // biHeight: positive, bottom-up
    EXPECT_EQ(u16(12), 1);               // biPlanes
    EXPECT_EQ(u16(14), 32);              // biBitCount
    EXPECT_EQ(u32(16), 0u);              // BI_RGB
    EXPECT_EQ(u32(20), 640u * 480 * 4);  // biSizeImage
    EXPECT_EQ(u32(32), 0u);              // biClrUsed
    EXPECT_EQ(buffer[size], 0xAB) << "nothing is written past the frame";

    // The first row in the buffer is the picture's bottom: the dark lower band; the last row is
    // the top of the bars.
    auto pixel = [&](int row, int x) {
        const std::uint8_t* p = buffer.data() + 40 + (std::size_t(row) * 640 + x) * 4;
        return qRgb(p[2], p[1], p[0]);
    };
    EXPECT_TRUE(IsDarkBlue(pixel(2, 20)));
    EXPECT_TRUE(IsLightGrey(pixel(477, 20)));
    EXPECT_TRUE(IsYellow(pixel(477, 137)));
    EXPECT_TRUE(ShowsBars(CurrentImage(*video)));
}

TEST_F(GstGraph, TooSmallABufferIsRefusedAndLeftUntouched) {
    Chain chain = BuildChain();
    RunUntilFrame(chain);
    auto video = QueryInterface<IBasicVideo2>(chain.graph);
    std::vector<std::uint8_t> buffer(40 + 640 * 480 * 4 - 1, 0x5A);
    std::int32_t size = std::int32_t(buffer.size());
    try {
        video->GetCurrentImage(size, buffer.data());
        FAIL() << "a short buffer was accepted";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Result(), E_OUTOFMEMORY);
    }
    EXPECT_EQ(size, std::int32_t(buffer.size()));
    EXPECT_TRUE(
        std::all_of(buffer.begin(), buffer.end(), [](std::uint8_t b) { return b == 0x5A; }));
}

TEST_F(GstGraph, PausesResumesAndStopsKeepingTheHeldFrame) {
    Chain chain = BuildChain();
    RunUntilFrame(chain);
    auto video = QueryInterface<IBasicVideo2>(chain.graph);

    chain.graph->Pause();
    ASSERT_TRUE(PollState(*chain.graph, State_Paused));
    // A live graph delivers nothing while paused; the held frame is still there at once.
    EXPECT_TRUE(ShowsBars(CurrentImage(*video)));

    chain.graph->Run();
    EXPECT_TRUE(PollState(*chain.graph, State_Running));
    chain.graph->Stop();
    EXPECT_TRUE(PollState(*chain.graph, State_Stopped));
    EXPECT_EQ(video->VideoWidth(), 640);
    // A stopped graph runs again.
    chain.graph->Run();
    EXPECT_TRUE(PollState(*chain.graph, State_Running));
}

TEST_F(GstGraph, ShowsTheBarsInTheOwnersChildWindow) {
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    Chain chain = BuildChain();
    auto window = QueryInterface<IVideoWindow>(chain.graph);
    window->SetFullScreenMode(0);
    window->SetLeft(10);
    window->SetTop(20);
    window->SetWidth(322);
    window->SetHeight(242);
    window->SetWindowStyle(window->WindowStyle() & static_cast<std::int32_t>(0xFFB3FFFF));
    window->SetOwner(toolkit::HandleOf(&owner));
    window->SetVisible(-1);

    auto* video = owner.findChild<qtplatform::VideoWindow*>();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->parentWidget(), &owner);
    EXPECT_EQ(video->geometry(), QRect(10, 20, 322, 242));
    EXPECT_TRUE(video->isVisible());
    EXPECT_TRUE(video->ThinBorder());

    RunUntilFrame(chain);
    ASSERT_TRUE(WaitFor([&] { return !video->Frame().isNull(); }));
    EXPECT_EQ(video->Frame().size(), QSize(320, 240)) << "made at the size it is shown";
    QImage shown = video->grab().toImage();
    EXPECT_EQ(shown.pixel(0, 100), qRgb(0, 0, 0)) << "the thin frame";
    EXPECT_TRUE(ShowsBars(shown.copy(1, 1, 320, 240)));
    QImage owned = owner.grab().toImage();
    EXPECT_TRUE(ShowsBars(owned.copy(11, 21, 320, 240)));

    // A pane that changes size gets pictures of its new size from the next frame on.
    window->SetWidth(162);
    window->SetHeight(122);
    EXPECT_TRUE(WaitFor([&] { return video->Frame().size() == QSize(160, 120); }));
    EXPECT_TRUE(ShowsBars(video->grab().toImage().copy(1, 1, 160, 120)));
    // A paused graph sends no frame: the picture is made again at once from the held one.
    chain.graph->Pause();
    ASSERT_TRUE(PollState(*chain.graph, State_Paused));
    window->SetWidth(322);
    window->SetHeight(242);
    EXPECT_EQ(video->Frame().size(), QSize(320, 240));
    EXPECT_TRUE(ShowsBars(video->Frame()));
    chain.graph->Run();

    // Full screen takes the window out of its owner; windowed mode puts it back in place.
    window->SetFullScreenMode(-1);
    EXPECT_TRUE(video->isWindow());
    EXPECT_TRUE(video->windowState() & Qt::WindowFullScreen);
    window->SetFullScreenMode(0);
    EXPECT_EQ(video->parentWidget(), &owner);
    EXPECT_EQ(video->geometry(), QRect(10, 20, 322, 242));
    EXPECT_TRUE(video->isVisible());

    // Without its border bit the picture reaches the edge; without an owner it is hidden.
    window->SetWindowStyle(window->WindowStyle() & static_cast<std::int32_t>(0xFF33FFFF));
    EXPECT_FALSE(video->ThinBorder());
    window->SetVisible(0);
    window->SetOwner(0);
    EXPECT_EQ(video->parentWidget(), nullptr);
    EXPECT_FALSE(video->isVisible());
    EXPECT_EQ(window->Owner(), 0);
}

TEST_F(GstGraph, TheVideoWindowGoesWithTheGraph) {
    QWidget owner;
    QPointer<QWidget> video;
    {
        Chain chain = BuildChain();
        auto window = QueryInterface<IVideoWindow>(chain.graph);
        window->SetOwner(toolkit::HandleOf(&owner));
        window->SetVisible(-1);
        video = owner.findChild<qtplatform::VideoWindow*>();
        ASSERT_FALSE(video.isNull());
        RunUntilFrame(chain);
        // Frames keep coming while the GUI thread does not look: a delivery is pending when
        // the graph is released.
        ASSERT_TRUE(gstplatform::WaitForNextFrame(chain.graph, std::chrono::seconds(10)));
    }
    EXPECT_TRUE(video.isNull());
    EXPECT_TRUE(owner.children().isEmpty());
    QCoreApplication::processEvents();  // the pending delivery finds no graph
}

// A handle that names no window is refused and changes nothing. A window that went with its owner
// is made again: on its own and hidden while its owner is gone, back in the next owner.
TEST_F(GstGraph, TheVideoWindowFollowsItsOwnersComingAndGoing) {
    auto topLevelVideos = [] {
        std::vector<qtplatform::VideoWindow*> videos;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* video = qobject_cast<qtplatform::VideoWindow*>(widget))
                videos.push_back(video);
        return videos;
    };
    Chain chain = BuildChain();
    auto window = QueryInterface<IVideoWindow>(chain.graph);
    auto first = std::make_unique<QWidget>();
    const toolkit::WindowHandle closed = toolkit::HandleOf(first.get());
    window->SetOwner(closed);
    window->SetVisible(-1);
    ASSERT_NE(first->findChild<qtplatform::VideoWindow*>(), nullptr);
    first.reset();  // takes its child windows along

    for (toolkit::WindowHandle handle : {closed, toolkit::WindowHandle(0x7FFF0000)}) {
        try {
            window->SetOwner(handle);
            ADD_FAILURE() << "a handle that names no window was taken";
        } catch (const ComError& e) {
            EXPECT_EQ(e.Result(), E_INVALIDARG);
        }
    }
    EXPECT_EQ(window->Owner(), closed) << "the owner is left as it was";
    window->SetLeft(5);
    const auto videos = topLevelVideos();
    ASSERT_EQ(videos.size(), 1u) << "made again, on its own";
    EXPECT_TRUE(videos[0]->isHidden());

    QWidget next;
    window->SetOwner(toolkit::HandleOf(&next));
    EXPECT_EQ(next.findChild<qtplatform::VideoWindow*>(), videos[0]);
    EXPECT_FALSE(videos[0]->isHidden());
    EXPECT_EQ(videos[0]->geometry().left(), 5);
}

TEST_F(GstGraph, ChosenFormatsAreWhatThePinNegotiates) {
    struct Case {
        gstplatform::VideoFormat format;
    };
    const Case cases[] = {
        {{640, 480, 30, 1, ""}},      // MJPEG through the decompressor
        {{320, 240, 30, 1, "YUY2"}},  // another raw size
        {{1280, 720, 30, 1, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format.Describe());
        Chain chain = BuildChain(kTestCamera, [&](const std::shared_ptr<IPinInfo>& pin) {
            auto offered = gstplatform::OfferedFormats(pin);
            EXPECT_NE(std::find(offered.begin(), offered.end(), c.format), offered.end());
            EXPECT_EQ(gstplatform::CurrentFormat(pin)->Serialize(), "640x480@30/1:YUY2");
            gstplatform::ChooseFormat(pin, c.format);
        });
        auto video = QueryInterface<IBasicVideo2>(chain.graph);
        EXPECT_EQ(video->VideoWidth(), c.format.width);
        EXPECT_EQ(video->VideoHeight(), c.format.height);
        RunUntilFrame(chain);
        EXPECT_EQ(video->VideoWidth(), c.format.width);
        EXPECT_TRUE(ShowsBars(CurrentImage(*video)));
    }
}

TEST_F(GstGraph, RefusesFormatsThePinDoesNotOffer) {
    BuildChain(kTestCamera, [](const std::shared_ptr<IPinInfo>& pin) {
        try {
            gstplatform::ChooseFormat(pin, {333, 222, 30, 1, "YUY2"});
            ADD_FAILURE() << "an unknown format was accepted";
        } catch (const ComError& e) {
            EXPECT_EQ(e.Result(), E_INVALIDARG);
        }
    });
}

TEST_F(GstGraph, AnErrorReachesTheHandlerOnceAndANewGraphWorks) {
    QWidget owner;
    int reports = 0;
    std::string reason;
    QPointer<QWidget> video;
    {
        Chain chain = BuildChain();
        QueryInterface<IGraphEvents>(chain.graph)
            ->SetErrorHandler([&](const GraphFailure& failure) {
                ++reports;
                reason = failure.reason;
            });
        auto window = QueryInterface<IVideoWindow>(chain.graph);
        window->SetOwner(toolkit::HandleOf(&owner));
        window->SetVisible(-1);
        RunUntilFrame(chain);
        auto* gstVideo = owner.findChild<qtplatform::VideoWindow*>();
        ASSERT_NE(gstVideo, nullptr);
        ASSERT_TRUE(WaitFor([&] { return !gstVideo->Frame().isNull(); }));

        // One failure, reported by two elements from a streaming thread, as an unplugged camera
        // is: the first error and the data-flow error after it.
        std::thread streaming([&] {
            gstplatform::PostTestError(chain.graph, "Could not read from resource.");
            gstplatform::PostTestError(chain.graph, "Internal data stream error.");
        });
        streaming.join();
        ASSERT_TRUE(WaitFor([&] { return reports > 0; }));
        // The data-flow error may as well come after the first was reported.
        gstplatform::PostTestError(chain.graph, "Internal data stream error.");
        // The frames still arrive, each with a wake-up of the GUI thread: a report still to
        // come would come with the next one delivered.
        const qint64 shownAtTheFailure = gstVideo->Frame().cacheKey();
        ASSERT_TRUE(WaitFor([&] { return gstVideo->Frame().cacheKey() != shownAtTheFailure; }));
        EXPECT_EQ(reports, 1);
        EXPECT_EQ(reason, "Could not read from resource.");
        EXPECT_FALSE(gstVideo->Frame().isNull()) << "the last frame stays on screen";

        chain.graph->Stop();
        EXPECT_TRUE(PollState(*chain.graph, State_Stopped));
        // A new run reports its own failure again.
        chain.graph->Run();
        ASSERT_TRUE(PollState(*chain.graph, State_Running));
        gstplatform::PostTestError(chain.graph, "again");
        ASSERT_TRUE(WaitFor([&] { return reports == 2; }));
    }
    Chain next = BuildChain();
    RunUntilFrame(next);
    EXPECT_TRUE(ShowsBars(CurrentImage(*QueryInterface<IBasicVideo2>(next.graph))));
}

TEST_F(GstGraph, ReleasingGraphsLeavesNothingBehind) {
    gstplatform::PipelineWatch pipelines;
    auto cycle = [&pipelines] {
        QWidget owner;
        Chain chain = BuildChain();
        ASSERT_TRUE(pipelines.Watch(chain.graph));
        auto window = QueryInterface<IVideoWindow>(chain.graph);
        window->SetOwner(toolkit::HandleOf(&owner));
        window->SetVisible(-1);
        RunUntilFrame(chain);
        chain.graph->Stop();
        PollState(*chain.graph, State_Stopped);
        window->SetVisible(0);
        window->SetOwner(0);
    };
    cycle();  // the first run loads plugins and starts GStreamer's own threads
    QCoreApplication::processEvents();
    const int files = OpenFileCount();
    const int threads = ThreadCount();
    for (int i = 0; i < 20; ++i) cycle();
    QCoreApplication::processEvents();
    EXPECT_EQ(pipelines.Alive(), 0);
    EXPECT_EQ(OpenFileCount(), files);
    // Streaming threads come from GLib's thread pool, which keeps up to two idle threads for
    // reuse; a leak would show as one more thread per graph.
    EXPECT_LE(ThreadCount(), threads + 2);
}

}  // namespace
