// The whole Snap+Save work after the save dialog has closed, for a 1920x1080 frame of the test
// camera: pause and copy the frame, run the camera again, make the picture, draw it stretched
// over a snapshot pane while the JPEG is encoded and written at quality 70 (flushed to disk
// before it replaces its name). Against it: a plain
// libjpeg-turbo encode of one such frame into the same folder.
// Also Snap alone on the running camera, whose picture has settled: the preview control's Snap
// (which first asks the graph whether the picture has settled) against the same steps without
// that question, as Snap took them before it waited for a settled picture; their ratio is what
// the settled shutter costs a settled camera.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <cstdio>
#include <filesystem>

#include "app/SnapshotPane.h"
#include "bench/PlainJpeg.h"
#include "bench/RunBenchmarks.h"
#include "export/GPP2J.h"
#include "platform/gst/GstBackend.h"
#include "platform/gst/cameras/CaptureFormats.h"
#include "platform/gst/graph/GraphObjects.h"
#include "platform/gst/graph/GstFilgraph.h"
#include "platform/qt/PictureImage.h"
#include "platform/qt/QtRendererWindow.h"
#include "platform/qt/QtToolkit.h"
#include "preview/DSDib2Pic.h"
#include "preview/DSPreview.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

struct Camera {
    Camera() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "snapbench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        // The format is chosen the way the capture pin's property page chooses it.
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
        QElapsedTimer warm;
        warm.start();
        while (warm.elapsed() < 500) QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ~Camera() {
        preview.StopCamera();
        std::filesystem::remove_all(folder);
    }
    DSPreview preview;
    std::filesystem::path folder;
};

Camera& Shared() {
    static Camera camera;
    return camera;
}

void SnapDrawEncodeWrite(benchmark::State& state) {
    Camera& camera = Shared();
    const std::string path = (camera.folder / "snap.jpg").string();
    SnapshotPane pane;  // the main window's snapshot pane, at its size at 96 DPI
    pane.resize(322, 264);
    for (auto _ : state) {
        auto picture = camera.preview.Snap();
        if (!picture) {
            state.SkipWithError("no picture");
            break;
        }
        // As the main window does: the pane's copy is scaled while the file is encoded.
        bool written = false;
        pane.DrawPictureAlongside(*picture, [&] {
            written = GPP2J::SharedWriter().JpegSaveFromPicture(picture, 70, path);
        });
        if (!written) state.SkipWithError("not written");
        state.PauseTiming();
        QApplication::processEvents(QEventLoop::AllEvents, 40);  // the camera runs between snaps
        state.ResumeTiming();
    }
}

void PlainLibjpeg(benchmark::State& state) {
    Camera& camera = Shared();
    auto picture = camera.preview.Snap();
    if (!picture) {
        state.SkipWithError("no picture");
        return;
    }
    QImage frame = qtplatform::ImageFromPicture(*picture).convertToFormat(QImage::Format_RGB32);
    const std::string path = (camera.folder / "plain.jpg").string();
    std::vector<JSAMPROW> rows(kHeight);
    for (int y = 0; y < kHeight; ++y) rows[y] = frame.scanLine(y);
    for (auto _ : state) EncodePlainJpeg(path, rows, kWidth, 70);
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
    std::shared_ptr<gstplatform::GstFilgraph> graph =
        std::dynamic_pointer_cast<gstplatform::FilterInfo>(camera.preview.CaptureFilter())->Graph();
    std::vector<std::int32_t> frameBuffer(std::size_t(kWidth) * kHeight + 40);
    for (auto _ : state) {
        graph->Pause();
        while (graph->GetState(16) != QuartzTypeLib::State_Paused) {
        }
        std::int32_t size = static_cast<std::int32_t>(frameBuffer.size() * 4);
        graph->GetCurrentImage(size, frameBuffer.data());
        graph->Run();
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
BENCHMARK(SnapDrawEncodeWrite)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(PlainLibjpeg)->Unit(benchmark::kMillisecond)->MinTime(3);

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
