// Preview CPU at 1280x720, 30 fps: the preview control showing the test camera in a 322-pixel
// pane (as the main window has it) against the same source and conversion into a fakesink, in
// one run, alternating. CPU is the process's CPU time over wall time while each one runs.
#include <benchmark/benchmark.h>
#include <gst/gst.h>
#include <time.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

#include "platform/gst/CaptureFormats.h"
#include "platform/gst/GstBackend.h"
#include "platform/qt/QtToolkit.h"
#include "preview/DSPreview.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kWarmUp = std::chrono::seconds(2);
std::chrono::seconds measureFor(10);
std::map<std::string, std::vector<double>> samples;

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec * 1e-9;
}

// Runs the GUI loop for `span` and returns the share of one core used meanwhile.
double CpuShareWhileRunning(std::chrono::seconds span) {
    auto until = Clock::now() + kWarmUp;
    while (Clock::now() < until) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    double cpu = ProcessCpuSeconds();
    auto start = Clock::now();
    until = start + span;
    while (Clock::now() < until) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    double wall = std::chrono::duration<double>(Clock::now() - start).count();
    return (ProcessCpuSeconds() - cpu) / wall;
}

double PreviewShare() {
    DSPreview preview;
    preview.SetSizeTwips(4830, 3960);
    preview.show();
    QObject::connect(&preview, &DSPreview::ShowPinProps,
                     [](std::shared_ptr<QuartzTypeLib::IPinInfo> pin) {
                         gstplatform::ChooseFormat(pin, {1280, 720, 30, 1, "YUY2"});
                     });
    if (!preview.StartCamera("Test Pattern Camera")) return -1;
    double share = CpuShareWhileRunning(measureFor);
    preview.StopCamera();
    return share;
}

double ReferenceShare() {
    GstElement* pipeline = gst_parse_launch(
        "videotestsrc is-live=true ! video/x-raw,format=YUY2,width=1280,height=720,framerate=30/1 "
        "! videoconvert ! video/x-raw,format=BGRx ! fakesink sync=true",
        nullptr);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    double share = CpuShareWhileRunning(measureFor);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return share;
}

void Measure(benchmark::State& state, const char* name, double (*run)()) {
    for (auto _ : state) {
        double share = run();
        if (share < 0) {
            state.SkipWithError("the preview did not start");
            return;
        }
        samples[name].push_back(share);
        state.SetIterationTime(double(measureFor.count()));
        state.counters["cpu_percent"] = share * 100;
    }
}

void BM_PreviewCpu720p(benchmark::State& state) {
    Measure(state, "preview", PreviewShare);
}
void BM_ReferenceCpu720p(benchmark::State& state) {
    Measure(state, "reference", ReferenceShare);
}
BENCHMARK(BM_ReferenceCpu720p)->UseManualTime()->Iterations(1)->Repetitions(2);
BENCHMARK(BM_PreviewCpu720p)->UseManualTime()->Iterations(1)->Repetitions(2);

double Mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return values.empty() ? 0 : sum / values.size();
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
    double preview = Mean(samples["preview"]), reference = Mean(samples["reference"]);
    if (reference > 0)
        std::printf(
            "1280x720 30 fps: preview %.1f%% of a core, source+conversion into fakesink %.1f%%, "
            "ratio %.2f (target <= 1.15)\n",
            preview * 100, reference * 100, preview / reference);
    return 0;
}
