// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/integration/LivePreview.h"

#include "platform/gst/graph/GraphObjects.h"
#include "platform/toolkit/PropertyBag.h"
#include "tests/integration/GraphTestSupport.h"
#include "tests/seams/GstTesting.h"

namespace graphtest {

void LivePreview::SetUp() {
    InstallBackend();
    preview = std::make_unique<DSPreview>();
    preview->ReadProperties(toolkit::PropertyBag{});
    preview->show();
    QObject::connect(preview.get(), &DSPreview::GraphError,
                     [this](int code, const QString&) { graphErrors.push_back(code); });
}

void LivePreview::TearDown() {
    // Members are destroyed in reverse order, so `graphErrors` would go before `preview`.
    // Resetting here keeps the connected lambda from writing to a destroyed vector.
    preview.reset();
}

// Call this and Source() only while a camera runs, as the capture filter is dereferenced without a
// null check.
std::shared_ptr<gstplatform::GstFilgraph> LivePreview::Graph() const {
    return std::dynamic_pointer_cast<gstplatform::FilterInfo>(preview->CaptureFilter())->Graph();
}

gstplatform::CaptureSource& LivePreview::Source() const {
    return *std::dynamic_pointer_cast<gstplatform::FilterInfo>(preview->CaptureFilter())
                ->Instance()
                ->Source();
}

QImage LivePreview::Picture() const {
    std::shared_ptr<IMediaControl> graph = Graph();
    // CurrentImage is asked only once there is a frame, so callers can poll this right after a
    // start.
    if (!gstplatform::HasFrame(graph)) return {};
    return CurrentImage(*QueryInterface<IBasicVideo2>(graph));
}

QImage LivePreview::Shown() const {
    // Cuts one pixel off each side: a control 322 wide gives a picture 320 wide.
    return preview->grab().toImage().copy(1, 1, preview->width() - 2, preview->height() - 2);
}

}  // namespace graphtest
