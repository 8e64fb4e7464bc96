// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Soak of the preview and the JPEG writer in one process on the offscreen Qt platform: 50
// start/stop cycles of the test camera, then 200 snapshots each saved as a JPEG of quality 70.
// Prints the resident set size, the open file descriptors and the live GDI objects before and
// after each phase (after a warm-up cycle and snapshot, so one-time allocations are not counted)
// and exits 1 when descriptors or GDI objects grew, or the resident set grew by more than 5 MiB.
// Usage: soak [cycles] [snapshots].
#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "export/GPP2J.h"
#include "platform/gdi/Gdi.h"
#include "platform/gst/GstBackend.h"
#include "platform/qt/QtRendererWindow.h"
#include "platform/qt/QtToolkit.h"
#include "preview/DSPreview.h"

namespace {

constexpr char kCamera[] = "Test Pattern Camera";
constexpr long kRssAllowanceKib = 5 * 1024;

struct Usage {
    long rssKib = 0;
    long fds = 0;
    long gdiObjects = 0;
};

long ResidentKib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

long OpenFds() {
    long count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count - 1;  // the directory iterator's own descriptor
}

Usage Measure() {
    return {ResidentKib(), OpenFds(), long(gdi::LiveObjectCount())};
}

void Print(const char* label, const Usage& usage) {
    std::printf("%-24s rss %6ld KiB  fds %3ld  gdi objects %ld\n", label, usage.rssKib, usage.fds,
                usage.gdiObjects);
    std::fflush(stdout);
}

// Lets queued frames reach the preview for a while.
void Pump(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Starts the test camera and lets its first frames arrive (a snapshot needs one).
bool Start(DSPreview& preview, int pumpMs) {
    if (!preview.StartCamera(kCamera)) {
        std::fprintf(stderr, "the test camera did not start (error %d)\n", preview.Error);
        return false;
    }
    Pump(pumpMs);
    return true;
}

bool StartStop(DSPreview& preview) {
    if (!Start(preview, 100)) return false;
    preview.StopCamera();
    return true;
}
bool SnapAndSave(DSPreview& preview, const std::filesystem::path& file) {
    Pump(20);
    auto picture = preview.Snap();
    if (!picture) {
        std::fprintf(stderr, "no snapshot (error %d)\n", preview.Error);
        return false;
    }
    if (!GPP2J::SharedWriter().JpegSaveFromPicture(picture, 70, file.string())) {
        std::fprintf(stderr, "%s was not written\n", file.c_str());
        return false;
    }
    return true;
}

// Reports the growth of one phase; false when it is more than allowed.
bool Check(const char* phase, const Usage& before, const Usage& after) {
    const long rss = after.rssKib - before.rssKib, fds = after.fds - before.fds,
               gdi = after.gdiObjects - before.gdiObjects;
    std::printf("%-24s rss %+ld KiB  fds %+ld  gdi objects %+ld\n", phase, rss, fds, gdi);
    bool ok = true;
    if (fds > 0) std::printf("  FAIL: %s left %ld file descriptors open\n", phase, fds), ok = false;
    if (gdi > 0) std::printf("  FAIL: %s left %ld GDI objects alive\n", phase, gdi), ok = false;
    if (rss > kRssAllowanceKib)
        std::printf("  FAIL: %s grew the resident set by %ld KiB\n", phase, rss), ok = false;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const int cycles = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const int snapshots = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    QApplication application(argc, argv);
    toolkit::InstallToolkit(std::make_shared<qtplatform::QtToolkit>());
    gstplatform::GstBackendOptions backend;
    backend.rendererWindows = qtplatform::MakeRendererWindow;
    gstplatform::InstallGstBackend(std::move(backend));

    std::string pattern = (std::filesystem::temp_directory_path() / "soak-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::filesystem::path folder = pattern;
    bool ok = true;
    {
        DSPreview preview;
        preview.SetSizeTwips(4830, 3960);
        preview.show();

        // Warm-up: one cycle and one saved snapshot.
        if (!StartStop(preview) || !Start(preview, 200) ||
            !SnapAndSave(preview, folder / "warmup.jpg")) {
            std::filesystem::remove_all(folder);
            return 2;
        }
        preview.StopCamera();
        Pump(50);

        const Usage beforeCycles = Measure();
        Print("before start/stop", beforeCycles);
        for (int i = 0; i < cycles; ++i)
            if (!StartStop(preview)) {
                std::filesystem::remove_all(folder);
                return 2;
            }
        Pump(50);
        const Usage afterCycles = Measure();
        Print("after start/stop", afterCycles);

        if (!Start(preview, 200)) {
            std::filesystem::remove_all(folder);
            return 2;
        }
        const Usage beforeSnaps = Measure();
        Print("before snap+save", beforeSnaps);
        for (int i = 0; i < snapshots; ++i)
            if (!SnapAndSave(preview, folder / ("shot" + std::to_string(i % 4) + ".jpg"))) {
                std::filesystem::remove_all(folder);
                return 2;
            }
        const Usage afterSnaps = Measure();
        Print("after snap+save", afterSnaps);
        preview.StopCamera();

        std::printf("%d start/stop cycles, %d snapshots saved\n", cycles, snapshots);
        ok = Check("start/stop growth", beforeCycles, afterCycles);
        ok = Check("snap+save growth", beforeSnaps, afterSnaps) && ok;
    }
    std::filesystem::remove_all(folder);
    return ok ? 0 : 1;
}
