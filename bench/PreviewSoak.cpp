// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Runs the preview of the test camera (640x480, 30 fps) in a window for a given number of
// seconds and reports the resident set size over time: "rss_kib <seconds> <KiB>" lines, then
// "growth_kib <KiB>" from the end of the first minute (or a tenth of the run, if shorter) to the
// end. Usage: PreviewSoak <seconds> [sample interval seconds]. Driven by preview_rss.sh.
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/gst/GstBackend.h"
#include "platform/qt/QtRendererWindow.h"
#include "platform/qt/QtToolkit.h"
#include "platform/qt/VideoWindow.h"
#include "preview/DSPreview.h"

namespace {
long ResidentKib() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}
}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 600;
    const int interval = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    const int baselineAt = std::min(60, std::max(1, seconds / 10));
    QApplication application(argc, argv);
    toolkit::InstallToolkit(std::make_shared<qtplatform::QtToolkit>());
    gstplatform::GstBackendOptions backend;
    backend.rendererWindows = qtplatform::MakeRendererWindow;
    gstplatform::InstallGstBackend(std::move(backend));

    DSPreview preview;
    preview.SetSizeTwips(4830, 3960);
    preview.show();
    if (!preview.StartCamera("Test Pattern Camera")) {
        std::fprintf(stderr, "the test camera did not start (error %d)\n", preview.Error);
        return 1;
    }
    // Counts the frames the video window paints, to show the preview really ran.
    struct PaintCounter : QObject {
        long paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    if (auto* window = preview.findChild<qtplatform::VideoWindow*>())
        window->installEventFilter(&counter);
    const auto start = std::chrono::steady_clock::now();
    long baseline = 0, peak = 0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        int elapsed = int(std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::steady_clock::now() - start)
                              .count());
        long rss = ResidentKib();
        if (elapsed >= baselineAt && baseline == 0) baseline = rss;
        peak = std::max(peak, rss);
        std::printf("rss_kib %d %ld\n", elapsed, rss);
        std::fflush(stdout);
        if (elapsed >= seconds) application.quit();
    });
    sampler.start(1000 * std::min(interval, baselineAt));
    application.exec();
    long end = ResidentKib();
    preview.StopCamera();
    std::printf("painted_frames %ld\nbaseline_kib %ld\nend_kib %ld\npeak_kib %ld\ngrowth_kib %ld\n",
                counter.paints, baseline, end, peak, end - baseline);
    return 0;
}
