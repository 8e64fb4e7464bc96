// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A fixture with the preview control on the real GStreamer backend: shown, with the failures it
// reports after a start collected in `graphErrors`.

#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <vector>

#include "platform/gst/cameras/CaptureSource.h"
#include "platform/gst/graph/GstFilgraph.h"
#include "preview/DSPreview.h"

namespace graphtest {

class LivePreview : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The graph and the camera source of the camera that runs.
    std::shared_ptr<gstplatform::GstFilgraph> Graph() const;
    gstplatform::CaptureSource& Source() const;
    // The graph's newest frame, a null image before the first one (a start may return before
    // it).
    QImage Picture() const;
    // What the control shows, inside the video window's one-pixel frame.
    QImage Shown() const;

    std::unique_ptr<DSPreview> preview;
    std::vector<int> graphErrors;
};

}  // namespace graphtest
