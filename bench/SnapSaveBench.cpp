// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The whole Snap+Save work after the save dialog has closed, for a 1920x1080 frame: pause and
// take the frame, run the camera again, make the picture, encode and write its JPEG at quality 70
// (flushed to disk before it replaces its name) and draw the picture stretched over a snapshot
// pane, which is scaled while the file is flushed. Two cameras: the test camera sending raw YUY2
// frames, against a plain libjpeg-turbo encode of one such frame into the same folder; and an MJPEG
// USB camera (a fake one served to GStreamer's real v4l2src, see tests/fakecam), whose frame is
// decoded at full size for the snapshot, against a plain libjpeg-turbo decode of one of its frames
// plus a plain encode. Each is measured twice: on its own, and in pairs with its reference taken in
// turn, whose median ratios are the figures to quote on a shared machine. Also Snap alone on the
// running test camera, whose picture has settled: the preview control's Snap (which first asks the
// graph whether the picture has settled) against the same steps without that question, as Snap took
// them before it waited for a settled picture; their ratio is what the settled shutter costs a
// settled camera. Last, in pairs only, a raw USB camera (1920 x 1080 YUYV at 5 fps) against a plain
// encode of one of its frames.
#include <benchmark/benchmark.h>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "app/SnapshotPane.h"
#include "bench/Median.h"
#include "bench/PlainJpeg.h"
#include "bench/RunBenchmarks.h"
#include "export/GPP2J.h"
#include "platform/gst/GstBackend.h"
#include "platform/gst/cameras/CameraDiscovery.h"
#include "platform/gst/cameras/CaptureFormats.h"
#include "platform/gst/graph/GraphObjects.h"
#include "platform/gst/graph/GstFilgraph.h"
#include "platform/qt/PictureImage.h"
#include "platform/qt/QtRendererWindow.h"
#include "platform/qt/QtToolkit.h"
#include "session/DSDib2Pic.h"
#include "preview/DSPreview.h"
#include "tests/fakecam/FakeCameras.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr const char* kMjpegCamera = "HD Webcam";
// A raw camera whose frames cost no CPU to make, unlike the test camera's drawn ones: USB 2 has
// the bandwidth for 1920 x 1080 YUYV at 5 fps.
constexpr const char* kYuyvCamera = "YUYV Webcam";
std::string referenceMjpegNode;  // a second such camera, for the plain decode's frame

struct Camera {
    explicit Camera(const char* name) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "snapbench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        // The format is chosen the way the capture pin's property page chooses it.
        QObject::connect(&preview, &DSPreview::ShowPinProps,
                         [](std::shared_ptr<QuartzTypeLib::IPinInfo> pin) {
                             for (const auto& format : gstplatform::OfferedFormats(pin))
                                 if (format.width == kWidth && format.height == kHeight) {
                                     gstplatform::ChooseFormat(pin, format);
                                     return;
                                 }
                         });
        preview.resize(322, 264);
        preview.show();
        if (!preview.StartCamera(name))
            std::fprintf(stderr, "%s did not start: %d\n", name, preview.Error);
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

// One camera at a time runs: the test camera's raw frames and the fake camera's JPEG frames.
std::unique_ptr<Camera> running;
std::string runningName;

Camera& Shared(const char* name) {
    if (runningName != name) {
        running.reset();
        running = std::make_unique<Camera>(name);
        runningName = name;
    }
    return *running;
}

// A new file for each snapshot, as the save dialog offers the next free name: the snapshots
// stay until the benchmark's folder is removed, as a user's do.
std::string NextSnapshotPath(const Camera& camera) {
    static int taken = 0;
    return (camera.folder / ("snap-" + std::to_string(++taken) + ".jpg")).string();
}

// Snap, then draw the snapshot over `pane` while its JPEG is encoded and written to a new file,
// as the main window does. An empty answer when a step failed, else the snapshot.
std::shared_ptr<ole::IPictureDisp> SnapAndSave(Camera& camera, SnapshotPane& pane) {
    const std::string path = NextSnapshotPath(camera);
    auto picture = camera.preview.Snap();
    if (!picture) return nullptr;
    bool written = false;
    pane.DrawPictureAlongside(
        *picture, [&] { written = GPP2J::SharedWriter().JpegSaveFromPicture(picture, 70, path); });
    return written ? picture : nullptr;
}

void SnapDrawEncodeWrite(benchmark::State& state, const char* name) {
    Camera& camera = Shared(name);
    SnapshotPane pane;  // the main window's snapshot pane, at its size at 96 DPI
    pane.resize(322, 264);
    for (auto _ : state) {
        if (!SnapAndSave(camera, pane)) {
            state.SkipWithError("no picture, or not written");
            break;
        }
        state.PauseTiming();
        QApplication::processEvents(QEventLoop::AllEvents, 40);  // the camera runs between snaps
        state.ResumeTiming();
    }
}

// The plain encodes write a new file rather than truncate the last one: ext4 starts writing a
// truncated file back to disk at once, a cost that the program, which writes each snapshot to a
// new name, never meets.
void RemoveUntimed(benchmark::State& state, const std::string& path) {
    state.PauseTiming();
    std::filesystem::remove(path);
    state.ResumeTiming();
}

void PlainLibjpeg(benchmark::State& state) {
    Camera& camera = Shared(Helper::kTestPatternCameraName);
    auto picture = camera.preview.Snap();
    if (!picture) {
        state.SkipWithError("no picture");
        return;
    }
    QImage frame = qtplatform::ImageFromPicture(*picture).convertToFormat(QImage::Format_RGB32);
    const std::string path = (camera.folder / "plain.jpg").string();
    std::vector<JSAMPROW> rows(kHeight);
    for (int y = 0; y < kHeight; ++y) rows[y] = frame.scanLine(y);
    for (auto _ : state) {
        RemoveUntimed(state, path);
        EncodePlainJpeg(path, rows, kWidth, 70);
    }
}

// One JPEG frame as the second fake camera sends it.
std::vector<unsigned char> FakeCameraFrame() {
    const std::string description = "v4l2src device=" + referenceMjpegNode +
                                    " num-buffers=1 ! image/jpeg,width=1920,height=1080 ! "
                                    "appsink name=sink";
    GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 5 * GST_SECOND);
    std::vector<unsigned char> jpeg;
    if (sample) {
        GstMapInfo map;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        gst_buffer_map(buffer, &map, GST_MAP_READ);
        jpeg.assign(map.data, map.data + map.size);
        gst_buffer_unmap(buffer, &map);
        gst_sample_unref(sample);
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    return jpeg;
}

void PlainLibjpegDecodeAndEncode(benchmark::State& state) {
    Camera& camera = Shared(kMjpegCamera);
    const std::vector<unsigned char> jpeg = FakeCameraFrame();
    if (jpeg.empty()) {
        state.SkipWithError("no frame from the second camera");
        return;
    }
    QImage frame(kWidth, kHeight, QImage::Format_RGB32);
    std::vector<JSAMPROW> rows(kHeight);
    for (int y = 0; y < kHeight; ++y) rows[y] = frame.scanLine(y);
    const std::string path = (camera.folder / "plain.jpg").string();
    for (auto _ : state) {
        RemoveUntimed(state, path);
        DecodePlainJpeg(jpeg, rows);
        EncodePlainJpeg(path, rows, kWidth, 70);
    }
}

struct Spent {
    double wall = 0, cpu = 0;  // milliseconds; CPU of the calling thread
};

Spent Measure(const std::function<void()>& work) {
    timespec cpuBefore{}, cpuAfter{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuBefore);
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto end = std::chrono::steady_clock::now();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuAfter);
    return {
        std::chrono::duration<double, std::milli>(end - start).count(),
        (cpuAfter.tv_sec - cpuBefore.tv_sec) * 1e3 + (cpuAfter.tv_nsec - cpuBefore.tv_nsec) * 1e-6};
}

// Snap+Save and its reference taken in turn, each pair within a few milliseconds, so that the
// load of a shared machine stretches both alike; the medians of the pairs' ratios are printed at
// the end. The reference gets the snapshot just taken.
struct PairedRatios {
    std::vector<double> wall, cpu, snapWall, referenceWall;
};
std::map<std::string, PairedRatios> paired;

void SnapSaveBesideReference(
    benchmark::State& state, const char* name, const char* label,
    const std::function<void(Camera&, const std::shared_ptr<ole::IPictureDisp>&)>& reference) {
    Camera& camera = Shared(name);
    SnapshotPane pane;
    pane.resize(322, 264);
    PairedRatios& ratios = paired[label];
    for (auto _ : state) {
        std::shared_ptr<ole::IPictureDisp> picture;
        const Spent snap = Measure([&] { picture = SnapAndSave(camera, pane); });
        if (!picture) {
            state.SkipWithError("no picture, or not written");
            break;
        }
        // A new file for the reference too (see RemoveUntimed).
        std::filesystem::remove(camera.folder / "plain.jpg");
        const Spent plain = Measure([&] { reference(camera, picture); });
        ratios.wall.push_back(snap.wall / plain.wall);
        ratios.cpu.push_back(snap.cpu / plain.cpu);
        ratios.snapWall.push_back(snap.wall);
        ratios.referenceWall.push_back(plain.wall);
        state.SetIterationTime((snap.wall + plain.wall) * 1e-3);
        QApplication::processEvents(QEventLoop::AllEvents, 40);
    }
}

void PlainEncodeOf(Camera& camera, const std::shared_ptr<ole::IPictureDisp>& picture) {
    // Each camera's first snapshot, made into rows outside the measurement the first time.
    struct Frame {
        QImage image;
        std::vector<JSAMPROW> rows;
    };
    static std::map<std::string, Frame> frames;
    Frame& frame = frames[runningName];
    if (frame.image.isNull()) {
        frame.image = qtplatform::ImageFromPicture(*picture).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < frame.image.height(); ++y)
            frame.rows.push_back(frame.image.scanLine(y));
    }
    EncodePlainJpeg((camera.folder / "plain.jpg").string(), frame.rows, frame.image.width(), 70);
}

void PlainDecodeAndEncode(Camera& camera, const std::shared_ptr<ole::IPictureDisp>&) {
    static const std::vector<unsigned char> jpeg = FakeCameraFrame();
    static QImage frame(kWidth, kHeight, QImage::Format_RGB32);
    static std::vector<JSAMPROW> rows = [] {
        std::vector<JSAMPROW> all(kHeight);
        for (int y = 0; y < kHeight; ++y) all[y] = frame.scanLine(y);
        return all;
    }();
    DecodePlainJpeg(jpeg, rows);
    EncodePlainJpeg((camera.folder / "plain.jpg").string(), rows, kWidth, 70);
}

// Between two snapshots the camera runs on, as it does between two presses.
void LetTheCameraRun(benchmark::State& state) {
    state.PauseTiming();
    QApplication::processEvents(QEventLoop::AllEvents, 40);
    state.ResumeTiming();
}

void SettledSnap(benchmark::State& state) {
    Camera& camera = Shared(Helper::kTestPatternCameraName);
    for (auto _ : state) {
        if (!camera.preview.Snap()) {
            state.SkipWithError("no picture");
            break;
        }
        LetTheCameraRun(state);
    }
}

void SnapWithoutSettleQuestion(benchmark::State& state) {
    Camera& camera = Shared(Helper::kTestPatternCameraName);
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

BENCHMARK_CAPTURE(SnapDrawEncodeWrite, test_camera_yuy2, Helper::kTestPatternCameraName)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);
BENCHMARK(SettledSnap)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(SnapWithoutSettleQuestion)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(PlainLibjpeg)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_CAPTURE(SnapDrawEncodeWrite, mjpeg_usb_camera, kMjpegCamera)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);
BENCHMARK(PlainLibjpegDecodeAndEncode)->Unit(benchmark::kMillisecond)->MinTime(3);
constexpr const char* kRawPair = "test camera YUY2, against a plain encode";
constexpr const char* kMjpegPair = "MJPEG USB camera, against a plain decode and encode";
constexpr const char* kYuyvPair = "YUYV USB camera at 5 fps, against a plain encode";
BENCHMARK_CAPTURE(SnapSaveBesideReference, test_camera_yuy2, Helper::kTestPatternCameraName,
                  kRawPair, PlainEncodeOf)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(300);
BENCHMARK_CAPTURE(SnapSaveBesideReference, mjpeg_usb_camera, kMjpegCamera, kMjpegPair,
                  PlainDecodeAndEncode)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(300);
BENCHMARK_CAPTURE(SnapSaveBesideReference, yuyv_usb_camera, kYuyvCamera, kYuyvPair, PlainEncodeOf)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(300);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    fakecam::FakeCameras::AddCamera("snapshot", {"card=HD Webcam", "formats=MJPG:1920x1080@30"});
    referenceMjpegNode = fakecam::FakeCameras::AddCamera(
        "reference", {"card=Reference Webcam", "formats=MJPG:1920x1080@30"});
    fakecam::FakeCameras::AddCamera("raw", {"card=YUYV Webcam", "formats=YUYV:1920x1080@5"});
    QApplication application(argc, argv);
    toolkit::InstallToolkit(std::make_shared<qtplatform::QtToolkit>());
    gstplatform::GstBackendOptions backend;
    backend.rendererWindows = qtplatform::MakeRendererWindow;
    // Held to the end: the cameras below are its discovery's.
    gstplatform::GstBackend gst(std::move(backend));
    // The providers list the cameras a moment after they start.
    for (int i = 0; i < 100 && gst.Cameras().AvailableCameras().size() < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    RunRegisteredBenchmarks(argc, argv);
    for (const auto& [label, ratios] : paired)
        if (!ratios.wall.empty())
            std::printf(
                "Snap+Save 1920x1080, %s, medians of %zu pairs: %.2f ms against %.2f ms, ratio "
                "%.2f (CPU of the calling thread %.2f)\n",
                label.c_str(), ratios.wall.size(), Median(ratios.snapWall),
                Median(ratios.referenceWall), Median(ratios.wall), Median(ratios.cpu));
    running.reset();
    fakecam::FakeCameras::RemoveAll();
    return 0;
}
