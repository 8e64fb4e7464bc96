// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Test main for the fake camera's own tests: GStreamer initialised once, after the static
// initialiser of FakeCameras.cpp has set FAKECAM_DIR.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/fakecam/FakeCameras.h"

int main(int argc, char** argv) {
    fakecam::FakeCameras::Dir();
    // GStreamer 1.22.0 leaks v4l2src's buffer pool at every stop unless it drains it (see
    // LeakTest.cpp); these tests are about the camera, not that leak.
    setenv("GST_V4L2_FORCE_DRAIN", "1", 0);
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (ctest does, to find them) needs no GStreamer: its threads, still busy as
    // the listing exits, can leave an allocation the leak check cannot see the owner of.
    if (!GTEST_FLAG_GET(list_tests)) gst_init(&argc, &argv);
    return RUN_ALL_TESTS();
}
