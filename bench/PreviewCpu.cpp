// Preview CPU at 1280x720, 30 fps: the preview control showing the test camera in a 322-pixel
// pane (as the main window has it), side by side with the same source and conversion into a
// fakesink, both running at once in this process so that both see the same machine load. Each
// thread's CPU time comes from /proc/self/task/*/schedstat: the reference pipeline's streaming
// thread (named after its "refsrc" source) counts for the reference, every other thread (the GUI
// thread painting, the preview's streaming thread, Qt's helpers) for the preview.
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
#include <vector>

#include "platform/gst/CaptureFormats.h"
#include "platform/gst/GstBackend.h"
#include "platform/qt/QtToolkit.h"
#include "preview/DSPreview.h"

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

void BM_PreviewBesideReferenceCpu720p(benchmark::State& state) {
    for (auto _ : state) {
        DSPreview preview;
        preview.SetSizeTwips(4830, 3960);
        preview.show();
        QObject::connect(&preview, &DSPreview::ShowPinProps,
                         [](std::shared_ptr<QuartzTypeLib::IPinInfo> pin) {
                             gstplatform::ChooseFormat(pin, {1280, 720, 30, 1, "YUY2"});
                         });
        if (!preview.StartCamera("Test Pattern Camera")) {
            state.SkipWithError("the preview did not start");
            return;
        }
        GstElement* reference = gst_parse_launch(
            "videotestsrc name=refsrc is-live=true "
            "! video/x-raw,format=YUY2,width=1280,height=720,framerate=30/1 "
            "! videoconvert ! video/x-raw,format=BGRx ! fakesink sync=true",
            nullptr);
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
BENCHMARK(BM_PreviewBesideReferenceCpu720p)->UseManualTime()->Iterations(1)->Repetitions(5);

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (const char* seconds = std::getenv("STILLFRAME_BENCH_SECONDS"))
        measureFor = std::chrono::seconds(std::max(1, std::atoi(seconds)));
    QApplication application(argc, argv);
    toolkit::InstallToolkit(std::make_shared<qtplatform::QtToolkit>());
    gstplatform::InstallGstBackend();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!samples["ratio"].empty())
        std::printf(
            "1280x720 30 fps, medians of %zu runs side by side: preview %.1f%% of a core, "
            "source+conversion into fakesink %.1f%%, ratio %.2f (target <= 1.15)\n",
            samples["ratio"].size(), Median(samples["preview"]) * 100,
            Median(samples["reference"]) * 100, Median(samples["ratio"]));
    return 0;
}
