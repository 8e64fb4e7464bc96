// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Builds the preview chain on the real GStreamer backend through the graph interfaces, the way
// the preview control's builder does, and waits for the graph while the GUI thread runs.

#include <QImage>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/helper/Helper.h"
#include "platform/qtcore/QtProfileStore.h"
#include "platform/quartz/QuartzTypeLib.h"

typedef struct _GstSample GstSample;

namespace gstplatform {
class CameraDiscovery;
}

namespace graphtest {

using namespace QuartzTypeLib;

constexpr const char* kTestCamera = Helper::kTestPatternCameraName;

// Installs the GStreamer backend and the Qt toolkit (again: other tests may have installed
// doubles in this program), with the program's camera profile store on an empty file in a
// temporary folder of this run.
void InstallBackend();
// The profile store the backend was last installed with.
qtplatform::QtProfileStore& Profiles();
// The camera discovery of the backend last installed.
gstplatform::CameraDiscovery& Cameras();

struct Chain {
    std::shared_ptr<IMediaControl> graph;
    std::shared_ptr<IFilterInfo> camera, decompressor, converter, renderer;
    std::shared_ptr<IPinInfo> capture;
};

std::shared_ptr<IRegFilterInfo> FindRegistered(IMediaControl& graph, const std::string& name);
std::shared_ptr<IPinInfo> FindPin(IFilterInfo& filter, const std::string& name);

// Builds the preview control's graph for `camera` with the program's graph builder: the camera,
// "AVI Decompressor", "Color Space Converter" and "Video Renderer", connected "Capture"->
// "XForm In", "XForm Out"->"Input", "XForm Out"->"VMR Input0"; after the first connection it
// calls `betweenConnects` with the capture pin, then disconnects and reconnects it. Throws
// std::runtime_error when the builder does not complete the graph.
Chain BuildChain(const std::string& camera = kTestCamera,
                 const std::function<void(const std::shared_ptr<IPinInfo>&)>& betweenConnects = {});

// Processes GUI events until `done` holds; false after `timeoutMs`. QTest::qWaitFor with the
// bound these tests share.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000);
// Processes GUI events until every call queued to the GUI thread before now has run: whatever a
// graph queued for it by then (a frame, a failure) has reached its receiver. What a test proves
// did not happen before this returns true did not happen at all, unless it comes from a thread
// or timer still going. False after `timeoutMs`.
bool RunQueuedCalls(int timeoutMs = 10000);
// Polls GetState(16) as the control does until it reports `state`; false after 200 polls.
bool PollState(IMediaControl& graph, std::int32_t state);

// The graph's current image as a top-down QImage (copied from its packed DIB).
QImage CurrentImage(IBasicVideo2& video);

// The first sample of `description`, a pipeline ending in "appsink name=sink"; null when the
// pipeline cannot be made or sends nothing within five seconds.
std::shared_ptr<GstSample> FirstSample(const std::string& description);

// Colour tests on a picture of the test camera's bars.
bool IsLightGrey(QRgb pixel);
bool IsYellow(QRgb pixel);
bool IsCyan(QRgb pixel);
bool IsDarkBlue(QRgb pixel);  // the lower band's leftmost block
// The leftmost bar is light grey and the next two yellow and cyan (sampled in the upper half).
bool ShowsBars(const QImage& picture);
// The fake USB camera's picture: its four coloured quadrants, sampled away from the marker and
// the counter.
bool ShowsQuadrants(const QImage& picture);
// Mean luma of a picture, 0..255, over every fourth pixel each way.
double MeanBrightness(const QImage& image);

// A JPEG file decoded by libjpeg-turbo's own djpeg, not by our writer's library calls; a null
// image when djpeg fails.
QImage DecodeWithDjpeg(const std::string& jpeg);

int OpenFileCount();
int ThreadCount();

// What the process writes to stderr while it lives, for counting log lines.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    // Puts stderr back; the lines written meanwhile.
    std::vector<std::string> Restore();

private:
    int saved_;
    std::FILE* file_;
};

}  // namespace graphtest
