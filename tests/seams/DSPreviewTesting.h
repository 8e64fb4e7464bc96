// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The tests' own access to a preview control: limits the program never changes (shorter waits for
// a graph state, for the first picture and for a settled picture, a shorter no-picture limit; one
// set before StartCamera holds for the graphs started after it), and its no-picture check run at
// once rather than by its timer.

#include <chrono>

#include "preview/DSPreview.h"

class DSPreviewTesting {
public:
    static void SetStateWaitLimit(DSPreview& preview, std::chrono::milliseconds limit) {
        preview.session_.Limits().stateWait = limit;
    }
    static void SetStartWaitLimit(DSPreview& preview, std::chrono::milliseconds limit) {
        preview.session_.Limits().startWait = limit;
    }
    static void SetNoPictureLimit(DSPreview& preview, std::chrono::milliseconds limit) {
        preview.session_.Limits().noPicture = limit;
    }
    static void SetSettleWaitLimit(DSPreview& preview, std::chrono::milliseconds limit) {
        preview.session_.Limits().settleWait = limit;
    }
    // True when the check reported the running graph's failure.
    static bool CheckForPictures(DSPreview& preview) { return preview.session_.CheckForPictures(); }
};
