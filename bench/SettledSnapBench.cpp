// Snap on a running camera whose picture has settled, 1920x1080 from the test camera: the
// preview control's Snap (which first asks the graph whether the picture has settled) against
// the same steps without that question (pause, wait for the pause, copy the frame, run again,
// make the picture), as Snap took them before it waited for a settled picture. Their ratio
// shows what the settled shutter costs a settled camera.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <vector>

#include "bench/RunBenchmarks.h"
#include "platform/gst/GstBackend.h"
#include "platform/gst/cameras/CaptureFormats.h"
#include "platform/gst/graph/GraphObjects.h"
#include "platform/gst/graph/GstFilgraph.h"
#include "platform/qt/QtRendererWindow.h"
#include "platform/qt/QtToolkit.h"
#include "preview/DSDib2Pic.h"
#include "preview/DSPreview.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

struct Camera {
    Camera() {
        QObject::connect(
            &preview, &DSPreview::ShowPinProps, [](std::shared_ptr<QuartzTypeLib::IPinInfo> pin) {
                for (const auto& format : gstplatform::OfferedFormats(pin))
                    if (format.width == kWidth && format.height == kHeight && !format.IsMjpeg()) {
                        gstplatform::ChooseFormat(pin, format);
                        return;
                    }
            });
        preview.resize(322, 264);
        preview.show();
        if (!preview.StartCamera("Test Pattern Camera"))
            std::fprintf(stderr, "the test camera did not start: %d\n", preview.Error);
        graph =
            std::dynamic_pointer_cast<gstplatform::FilterInfo>(preview.CaptureFilter())->Graph();
        QElapsedTimer settling;
        settling.start();
        while (!graph->PictureSettled() || settling.elapsed() < 500)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ~Camera() {
        graph.reset();
        preview.StopCamera();
    }
    DSPreview preview;
    std::shared_ptr<gstplatform::GstFilgraph> graph;
};

Camera& Shared() {
    static Camera camera;
    return camera;
}

// Between two snapshots the camera runs on, as it does between two presses.
void LetTheCameraRun(benchmark::State& state) {
    state.PauseTiming();
    QApplication::processEvents(QEventLoop::AllEvents, 40);
    state.ResumeTiming();
}

void SettledSnap(benchmark::State& state) {
    Camera& camera = Shared();
    for (auto _ : state) {
        if (!camera.preview.Snap()) {
            state.SkipWithError("no picture");
            break;
        }
        LetTheCameraRun(state);
    }
}

void SnapWithoutSettleQuestion(benchmark::State& state) {
    Camera& camera = Shared();
    QuartzTypeLib::IMediaControl& control = *camera.graph;
    QuartzTypeLib::IBasicVideo2& video = *camera.graph;
    std::vector<std::int32_t> frameBuffer(std::size_t(kWidth) * kHeight + 40);
    for (auto _ : state) {
        control.Pause();
        while (control.GetState(16) != QuartzTypeLib::State_Paused) {
        }
        std::int32_t size = static_cast<std::int32_t>(frameBuffer.size() * 4);
        video.GetCurrentImage(size, frameBuffer.data());
        control.Run();
        if (!DSDib2Pic::PackedDibToPicture(frameBuffer)) {
            state.SkipWithError("no picture");
            break;
        }
        LetTheCameraRun(state);
    }
}

}  // namespace

BENCHMARK(SettledSnap)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(SnapWithoutSettleQuestion)->Unit(benchmark::kMillisecond)->MinTime(3);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    toolkit::InstallToolkit(std::make_shared<qtplatform::QtToolkit>());
    gstplatform::GstBackendOptions backend;
    backend.rendererWindows = qtplatform::MakeRendererWindow;
    gstplatform::InstallGstBackend(std::move(backend));
    RunRegisteredBenchmarks(argc, argv);
    return 0;
}
