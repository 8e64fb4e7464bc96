// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Preview CPU: the preview control showing a camera in a 322-pixel pane (as the main window has
// it), side by side with the same kind of source and its full-size work into a fakesink, both
// running at once in this process so that both see the same machine load: the test camera at
// 1280x720 and at 1920x1080, 30 fps, against its conversion to BGRx at full size; and an MJPEG
// USB camera at 1920x1080, 30 fps (a fake one served to GStreamer's real v4l2src, see
// tests/fakecam), against merely decoding every frame (v4l2src ! jpegdec ! fakesink) on a second
// camera of the same kind. Each thread's CPU time comes from
// /proc/self/task/*/schedstat: the fake cameras' own threads ("fakecam-frames", standing for the
// cameras' hardware) count for neither side; the reference pipeline's streaming thread (named
// after its "refsrc" source) counts for the reference; every other thread (the GUI thread
// painting, the preview's streaming thread, Qt's helpers) for the preview. Last, the MJPEG
// camera's preview alone, first with its window shown and then with the window hidden (unmapped,
// as a window manager does when the user minimizes it; Qt reports it not exposed).
// STILLFRAME_BENCH_SECONDS sets the span of each measurement (20 s by default).
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <gst/gst.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/Median.h"
#include "bench/RunBenchmarks.h"
#include "platform/gst/GstBackend.h"
#include "platform/gst/cameras/CameraDiscovery.h"
#include "platform/gst/cameras/CaptureFormats.h"
#include "platform/qt/QtRendererWindow.h"
#include "platform/qt/QtToolkit.h"
#include "preview/DSPreview.h"
#include "tests/fakecam/FakeCameras.h"

namespace {

constexpr auto kWarmUp = std::chrono::seconds(2);
std::chrono::seconds measureFor(20);
std::map<std::string, std::vector<double>> samples;

struct CpuSplit {
    double reference = 0, preview = 0;  // seconds on a CPU
};

CpuSplit ThreadCpu() {
    CpuSplit split;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return split;
    while (dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') continue;
        std::string folder = std::string("/proc/self/task/") + task->d_name;
        std::string name;
        std::getline(std::ifstream(folder + "/comm"), name);
        double nanoseconds = 0;
        std::ifstream(folder + "/schedstat") >> nanoseconds;
        if (name.rfind("fakecam", 0) == 0) continue;
        (name.rfind("refsrc", 0) == 0 ? split.reference : split.preview) += nanoseconds * 1e-9;
    }
    closedir(tasks);
    return split;
}

void RunEventLoopFor(std::chrono::milliseconds span) {
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Source {
    const char* label;
    const char* camera;                              // the name the preview starts
    std::optional<gstplatform::VideoFormat> format;  // chosen on the pin, else the default
    std::string reference;  // the reference pipeline, with a source named "refsrc"
};
std::vector<Source> sources;

void PreviewBesideReference(benchmark::State& state, const Source& source) {
    for (auto _ : state) {
        DSPreview preview;
        preview.SetSizeTwips(4830, 3960);
        preview.show();
        QObject::connect(&preview, &DSPreview::ShowPinProps,
                         [&source](std::shared_ptr<QuartzTypeLib::IPinInfo> pin) {
                             if (source.format) gstplatform::ChooseFormat(pin, *source.format);
                         });
        if (!preview.StartCamera(source.camera)) {
            state.SkipWithError("the preview did not start");
            return;
        }
        GstElement* reference = gst_parse_launch(source.reference.c_str(), nullptr);
        gst_element_set_state(reference, GST_STATE_PLAYING);
        RunEventLoopFor(kWarmUp);

        CpuSplit before = ThreadCpu();
        auto start = std::chrono::steady_clock::now();
        RunEventLoopFor(measureFor);
        CpuSplit after = ThreadCpu();
        double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        gst_element_set_state(reference, GST_STATE_NULL);
        gst_object_unref(reference);
        preview.StopCamera();

        double referenceShare = (after.reference - before.reference) / wall;
        double previewShare = (after.preview - before.preview) / wall;
        const std::string label = source.label;
        samples[label + " reference"].push_back(referenceShare);
        samples[label + " preview"].push_back(previewShare);
        samples[label + " ratio"].push_back(previewShare / referenceShare);
        state.SetIterationTime(wall);
        state.counters["reference_cpu_percent"] = referenceShare * 100;
        state.counters["preview_cpu_percent"] = previewShare * 100;
        state.counters["ratio"] = previewShare / referenceShare;
    }
}

// The preview's share of a core over `span` while the event loop runs.
double PreviewShareFor(std::chrono::seconds span) {
    CpuSplit before = ThreadCpu();
    auto start = std::chrono::steady_clock::now();
    RunEventLoopFor(span);
    CpuSplit after = ThreadCpu();
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return (after.preview - before.preview) / wall;
}

constexpr const char* kUnseen = "MJPEG USB camera 1920x1080 30 fps, window hidden against shown";

void ShownThenHidden(benchmark::State& state) {
    for (auto _ : state) {
        DSPreview preview;
        preview.SetSizeTwips(4830, 3960);
        preview.show();
        if (!preview.StartCamera("HD Webcam")) {
            state.SkipWithError("the preview did not start");
            return;
        }
        RunEventLoopFor(kWarmUp);
        const double shown = PreviewShareFor(measureFor);
        preview.hide();
        RunEventLoopFor(kWarmUp);
        const double hidden = PreviewShareFor(measureFor);
        preview.StopCamera();
        const std::string label = kUnseen;
        samples[label + " shown"].push_back(shown);
        samples[label + " hidden"].push_back(hidden);
        samples[label + " ratio"].push_back(hidden / shown);
        state.SetIterationTime(2 * measureFor.count());
        state.counters["shown_cpu_percent"] = shown * 100;
        state.counters["hidden_cpu_percent"] = hidden * 100;
        state.counters["ratio"] = hidden / shown;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (const char* seconds = std::getenv("STILLFRAME_BENCH_SECONDS"))
        measureFor = std::chrono::seconds(std::max(1, std::atoi(seconds)));
    fakecam::FakeCameras::AddCamera("preview", {"card=HD Webcam", "formats=MJPG:1920x1080@30"});
    const std::string referenceCamera = fakecam::FakeCameras::AddCamera(
        "reference", {"card=Reference Webcam", "formats=MJPG:1920x1080@30"});
    // The caps filters matter: without one videoconvert passes frames through, converting
    // nothing.
    const auto testCamera = [](int width, int height) {
        return Source{
            height == 720 ? "test camera 1280x720 30 fps" : "test camera 1920x1080 30 fps",
            "Test Pattern Camera", gstplatform::VideoFormat{width, height, 30, 1, "YUY2"},
            "videotestsrc name=refsrc is-live=true ! video/x-raw,format=YUY2,width=" +
                std::to_string(width) + ",height=" + std::to_string(height) +
                ",framerate=30/1 ! videoconvert ! video/x-raw,format=BGRx ! fakesink sync=true"};
    };
    sources = {
        testCamera(1280, 720),
        testCamera(1920, 1080),
        {"MJPEG USB camera 1920x1080 30 fps", "HD Webcam", std::nullopt,
         "v4l2src name=refsrc device=" + referenceCamera +
             " ! image/jpeg,width=1920,height=1080,framerate=30/1 ! jpegdec ! fakesink sync=true"},
    };
    QApplication application(argc, argv);
    toolkit::InstallToolkit(std::make_shared<qtplatform::QtToolkit>());
    gstplatform::GstBackendOptions backend;
    backend.rendererWindows = qtplatform::MakeRendererWindow;
    // Held to the end: the cameras below are its discovery's.
    gstplatform::GstBackend gst(std::move(backend));
    // The providers list the cameras a moment after they start.
    for (int i = 0; i < 100 && gst.Cameras().AvailableCameras().size() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (const Source& source : sources)
        benchmark::RegisterBenchmark(
            ("BM_PreviewBesideReferenceCpu/" + std::string(source.label)).c_str(),
            [&source](benchmark::State& state) { PreviewBesideReference(state, source); })
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(5);
    benchmark::RegisterBenchmark("BM_PreviewCpuShownThenHidden/MJPEG USB camera 1920x1080 30 fps",
                                 ShownThenHidden)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(5);
    RunRegisteredBenchmarks(argc, argv);
    fakecam::FakeCameras::RemoveAll();
    for (const Source& source : sources) {
        const std::string label = source.label;
        if (samples[label + " ratio"].empty()) continue;
        std::printf(
            "%s, medians of %zu runs side by side: preview %.1f%% of a core, source and its "
            "full-size work into fakesink %.1f%%, ratio %.2f\n",
            source.label, samples[label + " ratio"].size(),
            Median(samples[label + " preview"]) * 100, Median(samples[label + " reference"]) * 100,
            Median(samples[label + " ratio"]));
    }
    const std::string unseen = kUnseen;
    if (!samples[unseen + " ratio"].empty())
        std::printf("%s, medians of %zu runs: hidden %.2f%% of a core, shown %.1f%%, ratio %.2f\n",
                    kUnseen, samples[unseen + " ratio"].size(),
                    Median(samples[unseen + " hidden"]) * 100,
                    Median(samples[unseen + " shown"]) * 100, Median(samples[unseen + " ratio"]));
    return 0;
}
