// Preview CPU of an MJPEG USB camera at 1920x1080, 30 fps: the preview control showing a fake
// camera (served to GStreamer's real v4l2src, see tests/fakecam) in a 322-pixel pane, side by
// side with a plain v4l2src ! jpegdec ! videoconvert ! BGRx ! fakesink on a second fake camera
// of the same kind, both at once in this process so that both see the same machine load. Each
// thread's CPU time comes from /proc/self/task/*/schedstat: the fake cameras' own threads
// ("fakecam-frames", which stand for the cameras' hardware) count for neither side; the reference
// pipeline's streaming thread (named after its "refsrc" source) counts for the reference; every
// other thread (the GUI thread painting, the preview's streaming thread, Qt's helpers) for the
// preview.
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
#include <string>
#include <thread>
#include <vector>

#include "platform/gst/CameraDevices.h"
#include "platform/gst/GstBackend.h"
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

std::string referenceNode;

void BM_CameraPreviewBesideReferenceCpuMjpeg1080p(benchmark::State& state) {
    for (auto _ : state) {
        DSPreview preview;
        preview.SetSizeTwips(4830, 3960);
        preview.show();
        if (!preview.StartCamera("HD Webcam")) {
            state.SkipWithError("the preview did not start");
            return;
        }
        // Without the caps filter videoconvert would pass the decoded frames through untouched.
        const std::string description =
            "v4l2src name=refsrc device=" + referenceNode +
            " ! image/jpeg,width=1920,height=1080,framerate=30/1 ! jpegdec ! videoconvert "
            "! video/x-raw,format=BGRx ! fakesink sync=true";
        GstElement* reference = gst_parse_launch(description.c_str(), nullptr);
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
        samples["reference"].push_back(referenceShare);
        samples["preview"].push_back(previewShare);
        samples["ratio"].push_back(previewShare / referenceShare);
        state.SetIterationTime(wall);
        state.counters["reference_cpu_percent"] = referenceShare * 100;
        state.counters["preview_cpu_percent"] = previewShare * 100;
        state.counters["ratio"] = previewShare / referenceShare;
    }
}
BENCHMARK(BM_CameraPreviewBesideReferenceCpuMjpeg1080p)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5);

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (const char* seconds = std::getenv("STILLFRAME_BENCH_SECONDS"))
        measureFor = std::chrono::seconds(std::max(1, std::atoi(seconds)));
    fakecam::FakeCameras::AddCamera("preview", {"card=HD Webcam", "formats=MJPG:1920x1080@30"});
    referenceNode = fakecam::FakeCameras::AddCamera(
        "reference", {"card=Reference Webcam", "formats=MJPG:1920x1080@30"});
    QApplication application(argc, argv);
    toolkit::InstallToolkit(std::make_shared<qtplatform::QtToolkit>());
    gstplatform::InstallGstBackend();
    for (int i = 0; i < 100 && gstplatform::AvailableCameras().size() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fakecam::FakeCameras::RemoveAll();
    if (!samples["ratio"].empty())
        std::printf(
            "MJPEG 1920x1080 30 fps USB camera, medians of %zu runs side by side: preview %.1f%% "
            "of a core, v4l2src+jpegdec+conversion into fakesink %.1f%%, ratio %.2f "
            "(target <= 1.1)\n",
            samples["ratio"].size(), Median(samples["preview"]) * 100,
            Median(samples["reference"]) * 100, Median(samples["ratio"]));
    return 0;
}
