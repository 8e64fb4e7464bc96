// Start to first painted frame on a USB camera: the preview control starting a fake YUYV
// 640x480 camera (served to GStreamer's real v4l2src, see tests/fakecam) until its video window
// paints a frame, against a minimal GStreamer program's PLAYING to the first buffer its sink
// hands off on a second camera of the same kind. Prints the ratio of the medians at the end.
#include <benchmark/benchmark.h>
#include <gst/gst.h>

#include <QApplication>
#include <QEventLoop>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>
#include <vector>

#include "platform/gst/CameraDevices.h"
#include "platform/gst/GstBackend.h"
#include "platform/qt/QtToolkit.h"
#include "platform/qt/VideoWindow.h"
#include "preview/DSPreview.h"
#include "tests/fakecam/FakeCameras.h"

namespace {

using Clock = std::chrono::steady_clock;
std::map<std::string, std::vector<double>> samples;
std::string referenceNode;

constexpr const char* kCamera = "USB Camera";
const std::vector<std::string> kConf = {"card=USB Camera", "formats=YUYV:640x480@30"};
const std::vector<std::string> kReferenceConf = {"card=Reference Camera",
                                                 "formats=YUYV:640x480@30"};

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
    if (!preview.StartCamera(kCamera)) return -1;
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
    const std::string description = "v4l2src device=" + referenceNode +
                                    " ! video/x-raw,format=YUY2,width=640,height=480 "
                                    "! fakesink name=sink sync=true signal-handoffs=true";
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

void BM_CameraPreviewStartToFirstPaint(benchmark::State& state) {
    Measure(state, "preview", PreviewFirstPaint);
}
void BM_CameraMinimalPlayingToFirstBuffer(benchmark::State& state) {
    Measure(state, "minimal", MinimalFirstBuffer);
}
BENCHMARK(BM_CameraPreviewStartToFirstPaint)
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CameraMinimalPlayingToFirstBuffer)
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
    fakecam::FakeCameras::AddCamera("preview", kConf);
    referenceNode = fakecam::FakeCameras::AddCamera("reference", kReferenceConf);
    QApplication application(argc, argv);
    toolkit::InstallToolkit(std::make_shared<qtplatform::QtToolkit>());
    gstplatform::InstallGstBackend();
    // The device monitor lists the cameras a moment after it starts.
    for (int i = 0; i < 100 && gstplatform::AvailableCameras().size() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Load the plugins once before anything is timed.
    if (PreviewFirstPaint() < 0) {
        std::fprintf(stderr, "the fake camera did not start\n");
        return 1;
    }
    MinimalFirstBuffer();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fakecam::FakeCameras::RemoveAll();
    double preview = Median(samples["preview"]), minimal = Median(samples["minimal"]);
    if (minimal > 0)
        std::printf(
            "YUYV 640x480 USB camera: median start to first painted frame %.1f ms, minimal "
            "PLAYING to first buffer %.1f ms, ratio %.2f (target <= 1.3)\n",
            preview * 1e3, minimal * 1e3, preview / minimal);
    return 0;
}
