// Start to first painted frame: the preview control starting the test camera at 640x480 until
// its video window paints a frame, against a minimal GStreamer program's PLAYING to the first
// buffer its sink hands off (after waiting for the buffer's time, as a renderer does) of the
// same source. Prints the ratio of the medians at the end.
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
#include <thread>
#include <vector>

#include "platform/gst/GstBackend.h"
#include "platform/qt/QtToolkit.h"
#include "platform/qt/VideoWindow.h"
#include "preview/DSPreview.h"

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

double PreviewFirstPaint() {
    DSPreview preview;
    preview.show();
    QCoreApplication::processEvents();
    QEventLoop loop;
    PaintWatch watch(loop);
    auto start = Clock::now();
    if (!preview.StartCamera("Test Pattern Camera")) return -1;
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

double MinimalFirstBuffer() {
    GstElement* pipeline = gst_parse_launch(
        "videotestsrc is-live=true ! video/x-raw,format=YUY2,width=640,height=480,framerate=30/1 "
        "! fakesink name=sink sync=true signal-handoffs=true",
        nullptr);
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

void Measure(benchmark::State& state, const char* name, double (*run)()) {
    for (auto _ : state) {
        double seconds = run();
        if (seconds < 0) {
            state.SkipWithError("the preview did not start");
            return;
        }
        samples[name].push_back(seconds);
        state.SetIterationTime(seconds);
    }
}

void BM_PreviewStartToFirstPaint(benchmark::State& state) {
    Measure(state, "preview", PreviewFirstPaint);
}
void BM_MinimalPlayingToFirstBuffer(benchmark::State& state) {
    Measure(state, "minimal", MinimalFirstBuffer);
}
BENCHMARK(BM_PreviewStartToFirstPaint)
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinimalPlayingToFirstBuffer)
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    toolkit::InstallToolkit(std::make_shared<qtplatform::QtToolkit>());
    gstplatform::InstallGstBackend();
    // Load the plugins once before anything is timed.
    PreviewFirstPaint();
    MinimalFirstBuffer();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    double preview = Median(samples["preview"]), minimal = Median(samples["minimal"]);
    if (minimal > 0)
        std::printf(
            "median start to first painted frame %.1f ms, minimal PLAYING to first buffer %.1f ms, "
            "ratio %.2f (target <= 1.3)\n",
            preview * 1e3, minimal * 1e3, preview / minimal);
    return 0;
}
