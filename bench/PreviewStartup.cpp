// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Start to first painted frame: the preview control starting a camera until its video window
// paints a frame, against a minimal GStreamer program's PLAYING to the first buffer its sink
// hands off (after waiting for the buffer's time, as a renderer does) of the same kind of
// source: the test camera at 640x480, a YUYV 640x480 USB camera (a fake one served to
// GStreamer's real v4l2src, see tests/fakecam; the minimal program streams a second camera of
// the same kind), and a PipeWire camera (a 640x480 YUY2 node of a PipeWire daemon of this
// program's own, see tests/pipewire; the minimal program is pipewiresrc on the same node).
// Prints the ratios of the medians at the end.
#include <benchmark/benchmark.h>
#include <gst/gst.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/Median.h"
#include "bench/RunBenchmarks.h"
#include "platform/gst/GstBackend.h"
#include "platform/gst/cameras/CameraDiscovery.h"
#include "platform/qt/QtRendererWindow.h"
#include "platform/qt/QtToolkit.h"
#include "platform/qt/VideoWindow.h"
#include "preview/DSPreview.h"
#include "tests/fakecam/FakeCameras.h"
#include "tests/pipewire/PipeWireSession.h"

namespace {

using Clock = std::chrono::steady_clock;
std::map<std::string, std::vector<double>> samples;

// Ends `loop` when the video window paints while it holds a frame.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QEventLoop& loop) : loop_(loop) {}
    Clock::time_point painted;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint &&
            !static_cast<qtplatform::VideoWindow*>(watched)->Frame().isNull()) {
            painted = Clock::now();
            loop_.quit();
        }
        return false;
    }

private:
    QEventLoop& loop_;
};

struct Source {
    const char* label;
    const char* camera;         // the name the preview starts
    std::string minimalSource;  // the minimal program's source and caps
};
std::vector<Source> sources;

double PreviewFirstPaint(const Source& source) {
    DSPreview preview;
    preview.show();
    QCoreApplication::processEvents();
    QEventLoop loop;
    PaintWatch watch(loop);
    auto start = Clock::now();
    if (!preview.StartCamera(source.camera)) return -1;
    auto* window = preview.findChild<qtplatform::VideoWindow*>();
    if (!window) return -1;
    window->installEventFilter(&watch);
    loop.exec();
    double seconds = std::chrono::duration<double>(watch.painted - start).count();
    preview.StopCamera();
    return seconds;
}

// fakesink hands a buffer off once it has waited for the buffer's time, as a renderer shows it.
void OnHandoff(GstElement*, GstBuffer*, GstPad*, gpointer arrived) {
    static_cast<std::atomic<bool>*>(arrived)->store(true);
}

double MinimalFirstBuffer(const Source& source) {
    const std::string description =
        source.minimalSource + " ! fakesink name=sink sync=true signal-handoffs=true";
    GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    std::atomic<bool> arrived{false};
    g_signal_connect(sink, "handoff", G_CALLBACK(OnHandoff), &arrived);
    auto start = Clock::now();
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    while (!arrived) std::this_thread::sleep_for(std::chrono::microseconds(200));
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    return seconds;
}

void Measure(benchmark::State& state, const std::string& key, double (*run)(const Source&),
             const Source& source) {
    for (auto _ : state) {
        double seconds = run(source);
        if (seconds < 0) {
            state.SkipWithError("the preview did not start");
            return;
        }
        samples[key].push_back(seconds);
        state.SetIterationTime(seconds);
    }
}

void RegisterBenchmarks() {
    for (const Source& source : sources) {
        benchmark::RegisterBenchmark(
            ("BM_PreviewStartToFirstPaint/" + std::string(source.label)).c_str(),
            [&source](benchmark::State& state) {
                Measure(state, source.label + std::string(" preview"), PreviewFirstPaint, source);
            })
            ->UseManualTime()
            ->Iterations(30)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(
            ("BM_MinimalPlayingToFirstBuffer/" + std::string(source.label)).c_str(),
            [&source](benchmark::State& state) {
                Measure(state, source.label + std::string(" minimal"), MinimalFirstBuffer, source);
            })
            ->UseManualTime()
            ->Iterations(30)
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::string reference = fakecam::FakeCameras::AddCamera(
        "reference", {"card=Reference Camera", "formats=YUYV:640x480@30"});
    fakecam::FakeCameras::AddCamera("preview", {"card=USB Camera", "formats=YUYV:640x480@30"});
    sources = {
        {"test camera 640x480", "Test Pattern Camera",
         "videotestsrc is-live=true ! video/x-raw,format=YUY2,width=640,height=480,framerate=30/1"},
        {"YUYV USB camera 640x480", "USB Camera",
         "v4l2src device=" + reference + " ! video/x-raw,format=YUY2,width=640,height=480"},
    };
    QApplication application(argc, argv);
    toolkit::InstallToolkit(std::make_shared<qtplatform::QtToolkit>());
    gstplatform::GstBackendOptions backend;
    backend.rendererWindows = qtplatform::MakeRendererWindow;
    // Held to the end: the cameras below are its discovery's.
    gstplatform::GstBackend gst(std::move(backend));
    std::unique_ptr<pipewiretest::PipeWireSession> pipeWire;
    std::unique_ptr<pipewiretest::ProvidedCamera> pipeWireCamera;
    std::size_t cameras = 3;
    if (pipewiretest::Installed()) {
        pipeWire = std::make_unique<pipewiretest::PipeWireSession>();
        pipeWireCamera = std::make_unique<pipewiretest::ProvidedCamera>("PipeWire Camera");
        cameras = 4;
    } else {
        std::fprintf(stderr, "pipewire or wireplumber is missing: no PipeWire camera\n");
    }
    // The providers list the cameras a moment after they start.
    for (int i = 0; i < 250 && gst.Cameras().AvailableCameras().size() < cameras; ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The minimal program reaches the same node as the preview: by its serial.
    for (const auto& camera : gst.Cameras().AvailableCameras())
        if (camera.routes.pipeWire) {
            GstStructure* properties = gst_device_get_properties(camera.routes.pipeWire.get());
            const std::string serial = gst_structure_get_string(properties, "object.serial");
            gst_structure_free(properties);
            sources.push_back({"PipeWire camera 640x480", "PipeWire Camera",
                               "pipewiresrc target-object=" + serial +
                                   " stream-properties=\"props,media.type=(string)Video\" ! "
                                   "video/x-raw,format=YUY2,width=640,height=480"});
        }
    // Load the plugins once before anything is timed.
    for (const Source& source : sources)
        if (PreviewFirstPaint(source) < 0 || MinimalFirstBuffer(source) < 0) {
            std::fprintf(stderr, "%s did not start\n", source.label);
            return 1;
        }
    RegisterBenchmarks();
    RunRegisteredBenchmarks(argc, argv);
    fakecam::FakeCameras::RemoveAll();
    for (const Source& source : sources) {
        const std::string label = source.label;
        double preview = Median(samples[label + " preview"]);
        double minimal = Median(samples[label + " minimal"]);
        if (minimal > 0)
            std::printf(
                "%s: median start to first painted frame %.1f ms, minimal PLAYING to first "
                "buffer %.1f ms, ratio %.2f (target <= 1.3)\n",
                source.label, preview * 1e3, minimal * 1e3, preview / minimal);
    }
    return 0;
}
