// Test main for the fake camera's own tests: GStreamer initialised once, after the static
// initialiser of FakeCameras.cpp has set FAKECAM_DIR.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include "tests/fakecam/FakeCameras.h"

int main(int argc, char** argv) {
    fakecam::FakeCameras::Dir();
    gst_init(&argc, &argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
