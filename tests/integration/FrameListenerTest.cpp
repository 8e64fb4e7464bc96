// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A camera session's frames as they come, on fake USB cameras under the real v4l2src: a raw
// camera's frames are raw and convert to its picture; an MJPEG camera's frames are its own JPEG
// images, with the standard Huffman tables inserted where the camera sent none; a stopped
// session's listener hears nothing more. And the tables themselves against a libjpeg encoder's.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/gdiplus/JpegEncode.h"
#include "platform/gst/cameras/CameraDiscovery.h"
#include "platform/gst/frames/JpegFrame.h"
#include "platform/gst/frames/JpegHuffmanTables.h"
#include "session/CameraSession.h"
#include "tests/fakecam/FakeCameras.h"
#include "tests/fakecam/fakecam_pattern.h"
#include "tests/integration/GraphTestSupport.h"

using fakecam::FakeCameras;
using QuartzTypeLib::ICameraFrame;

namespace {

bool Listed(const std::string& name) {
    for (const auto& camera : graphtest::Cameras().AvailableCameras())
        if (camera.name == name) return true;
    return false;
}

// Whether a B, G, R, X picture shows the fake camera's four quadrants.
::testing::AssertionResult ShowsQuadrants(const std::uint8_t* bgrx, std::size_t stride,
                                          unsigned width, unsigned height) {
    // Samples the centres of the top-left, top-right and bottom-right quadrants: in 640x480 these
    // are (160, 120), (480, 120) and (480, 360). The stride is in bytes, and blue comes first in a
    // pixel, so red is read from pixel[2].
    for (const auto [fx, fy] : {std::pair{1, 1}, std::pair{3, 1}, std::pair{3, 3}}) {
        const unsigned x = width * unsigned(fx) / 4, y = height * unsigned(fy) / 4;
        const std::uint8_t* pixel = bgrx + y * stride + x * 4;
        const fakecam_rgb expected = fakecam_background(width, height, x, y);
        if (!fakecam_close(expected, pixel[2], pixel[1], pixel[0]))
            return ::testing::AssertionFailure()
                   << "(" << x << ", " << y << ") is " << int(pixel[2]) << " " << int(pixel[1])
                   << " " << int(pixel[0]) << ", not " << int(expected.r) << " " << int(expected.g)
                   << " " << int(expected.b);
    }
    return ::testing::AssertionSuccess();
}

class FrameListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        graphtest::InstallBackend();
        // The listener holds its own reference to Heard, so a late call would still find it alive.
        session.SetFrameListener([heard = heard](const std::shared_ptr<const ICameraFrame>& frame) {
            std::lock_guard lock(heard->mutex);
            // The newest frame goes to the back and the oldest leaves from the front, so the last
            // three heard remain: after the fourth arrives, frames 2, 3 and 4 are held.
            heard->frames.push_back(frame);
            // Only the first few are kept: holding a raw frame holds the camera's buffer.
            if (heard->frames.size() > 3) heard->frames.erase(heard->frames.begin());
            // Raised after the frame is stored, so a test that has waited for the count finds a
            // frame in Latest().
            ++heard->count;
        });
    }
    void TearDown() override {
        // The session stops before its camera is removed. The wait then lets the removal reach the
        // camera list, so that the next test does not meet this one's camera.
        session.Stop();
        FakeCameras::RemoveAll();
        QTest::qWaitFor([] { return graphtest::Cameras().AvailableCameras().size() == 1; });
    }
    void Plug(const std::vector<std::string>& conf, const std::string& name) {
        FakeCameras::AddCamera("cam", conf);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Listed(name); }, 60000));
    }
    // Returns a shared reference, so the frame stays valid after newer ones push it out of the
    // list. Null when the list is empty.
    std::shared_ptr<const ICameraFrame> Latest() {
        std::lock_guard lock(heard->mutex);
        return heard->frames.empty() ? nullptr : heard->frames.back();
    }

    struct Heard {
        std::mutex mutex;
        std::vector<std::shared_ptr<const ICameraFrame>> frames;
        std::atomic<int> count{0};
    };
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();
    session::CameraSession session;
};

TEST_F(FrameListenerTest, ARawCamerasFramesComeRawAndShowItsPicture) {
    Plug({"card=Raw Camera", "formats=YUYV:640x480@30"}, "Raw Camera");
    ASSERT_EQ(session.Start("Raw Camera"), session::CameraSession::kStarted)
        << session.Failure().reason;
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard->count >= 5; }, 5000)) << "frames as they come";
    const auto frame = Latest();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->Width(), 640);
    EXPECT_EQ(frame->Height(), 480);
    EXPECT_TRUE(frame->Jpeg().empty());
    std::vector<std::uint8_t> bgrx(640 * 480 * 4);
    ASSERT_TRUE(frame->WriteBgrx(bgrx.data(), 640 * 4));
    EXPECT_TRUE(ShowsQuadrants(bgrx.data(), 640 * 4, 640, 480));

    // Stopped: the listener hears nothing more, though the camera ran a moment ago.
    {
        // The block releases the lock before Stop() is called. A listener call waiting for it
        // could otherwise hold the stop up.
        std::lock_guard lock(heard->mutex);
        heard->frames.clear();
    }
    session.Stop();
    // Read once Stop() has returned, so frames delivered during the stop are still allowed. The
    // 200 ms that follow span about six frames at 30 a second, enough for a running stream to show
    // itself.
    const int heardWhenStopped = heard->count;
    QTest::qWait(200);
    EXPECT_EQ(heard->count, heardWhenStopped);
}

TEST_F(FrameListenerTest, AnMjpegCamerasFramesAreItsOwnJpegWithTheStandardTablesItLeftOut) {
    Plug({"card=Table Camera", "formats=MJPG:1280x720@30", "mjpeg_no_dht=1"}, "Table Camera");
    ASSERT_EQ(session.Start("Table Camera"), session::CameraSession::kStarted)
        << session.Failure().reason;
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard->count >= 5; }, 5000));
    const auto frame = Latest();
    ASSERT_TRUE(frame);
    const std::span<const std::uint8_t> jpeg = frame->Jpeg();
    ASSERT_GT(jpeg.size(), 1000u);
    EXPECT_TRUE(gstplatform::HasHuffmanTables(jpeg));
    const std::span<const std::uint8_t> tables = gstplatform::StandardHuffmanSegment();
    EXPECT_NE(std::search(jpeg.begin(), jpeg.end(), tables.begin(), tables.end()), jpeg.end())
        << "the standard tables, inserted";
    // Four bytes hold one pixel, while the whole picture would need 1280 * 720 * 4 = 3686400. The
    // refusal therefore has to come before anything is written.
    std::uint8_t dummy[4] = {};
    EXPECT_FALSE(frame->WriteBgrx(dummy, 4)) << "a JPEG frame is not converted";
    const QImage picture =
        QImage::fromData(reinterpret_cast<const uchar*>(jpeg.data()), int(jpeg.size()), "JPEG")
            .convertToFormat(QImage::Format_RGB32);
    // Stops the test if decoding failed, since a null image has size 0x0 and no pixels to sample.
    ASSERT_EQ(picture.size(), QSize(1280, 720));
    EXPECT_TRUE(
        ShowsQuadrants(picture.constBits(), std::size_t(picture.bytesPerLine()), 1280, 720));
}

// A JPEG as libjpeg writes it with its standard tables (each in a DHT segment of its own).
std::vector<std::uint8_t> EncodedWithStandardTables() {
    // Static because rowsAt is a lambda without captures: it can reach this buffer, but not a
    // local one.
    static std::vector<std::uint8_t> pixels(96 * 64 * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(i * 7 % 251);
    gdiplus::JpegJob job;
    job.width = 96;
    job.height = 64;
    job.quality = 80;
    // Hands out pointers into the buffer instead of copying rows. A row takes 96 * 4 = 384 bytes,
    // so row 8 starts at byte 3072.
    job.rowsAt = [](void*, std::uint32_t first, std::uint32_t count, std::uint8_t** rows) {
        for (std::uint32_t i = 0; i < count; ++i) rows[i] = pixels.data() + (first + i) * 96 * 4;
    };
    char* bytes = nullptr;
    std::size_t size = 0;
    std::FILE* memory = ::open_memstream(&bytes, &size);
    char error[200] = {};
    const bool encoded = gdiplus::EncodeJpeg(job, memory, error);
    // The stream must be closed before `bytes` and `size` are read, as open_memstream settles them
    // on a flush or close. The buffer then belongs to the caller, hence the free below. A failed
    // encoding yields an empty vector.
    std::fclose(memory);
    std::vector<std::uint8_t> jpeg(bytes, bytes + (encoded ? size : 0));
    std::free(bytes);
    return jpeg;
}

// The DHT segments cut out of `jpeg`, and their tables (what follows each length field), joined.
std::vector<std::uint8_t> CutTables(std::vector<std::uint8_t>& jpeg) {
    std::vector<std::uint8_t> tables;
    // Starts after the two-byte start-of-image marker and walks from segment to segment up to the
    // start of scan (0xDA), where the compressed data begins.
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA) {
        // Big-endian, and it counts its own two bytes but not the marker. With 00 1F the length is
        // 31: 29 bytes of tables follow, and the whole segment takes 33.
        const std::size_t length = std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (jpeg[at + 1] == 0xC4) {
            tables.insert(tables.end(), jpeg.begin() + long(at + 4),
                          jpeg.begin() + long(at + 2 + length));
            // `at` stays put, because the erase moves the next segment to this position.
            jpeg.erase(jpeg.begin() + long(at), jpeg.begin() + long(at + 2 + length));
        } else {
            at += 2 + length;
        }
    }
    return tables;
}

TEST(JpegHuffmanTables, TheInsertedTablesAreLibjpegsStandardOnesAndDecodeTheSamePixels) {
    std::vector<std::uint8_t> whole = EncodedWithStandardTables();
    ASSERT_FALSE(whole.empty());
    std::vector<std::uint8_t> cut = whole;
    const std::vector<std::uint8_t> libjpegTables = CutTables(cut);
    const std::span<const std::uint8_t> segment = gstplatform::StandardHuffmanSegment();
    // Skips the marker and length of the single inserted segment. What is left must match
    // libjpeg's joined tables byte for byte, their order included.
    EXPECT_EQ(libjpegTables, std::vector<std::uint8_t>(segment.begin() + 4, segment.end()));
    EXPECT_TRUE(gstplatform::HasHuffmanTables(whole));
    EXPECT_FALSE(gstplatform::HasHuffmanTables(cut));

    std::vector<std::uint8_t> mended;
    gstplatform::CopyWithHuffmanTables(cut, mended);
    EXPECT_TRUE(gstplatform::HasHuffmanTables(mended));
    const QImage original = QImage::fromData(whole.data(), int(whole.size()), "JPEG");
    const QImage fromMended = QImage::fromData(mended.data(), int(mended.size()), "JPEG");
    // Two null images compare equal, so without this check a double decoding failure would pass.
    ASSERT_FALSE(original.isNull());
    EXPECT_EQ(original, fromMended);

    // A frame that has its tables, or whose markers cannot be followed, is copied as it is.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // The fourth row claims a segment of 0xFFFF = 65535 bytes in a frame of seven. The fifth has
    // 0x12 where a marker's 0xFF belongs.
    const Case asTheyAre[] = {
        {"with tables", whole},
        {"not a JPEG", {'G', 'I', 'F', '8', '9', 'a'}},
        {"cut short", std::vector<std::uint8_t>(cut.begin(), cut.begin() + 30)},
        {"a segment longer than the frame", {0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xFF, 0x00}},
        {"no marker after the start", {0xFF, 0xD8, 0x12, 0x34, 0x56}},
        {"empty", {}},
    };
    for (const Case& c : asTheyAre) {
        // Filled beforehand to show that the old content is replaced, not appended to, even when
        // the frame is empty.
        std::vector<std::uint8_t> copy = {1, 2, 3};
        gstplatform::CopyWithHuffmanTables(c.bytes, copy);
        EXPECT_EQ(copy, c.bytes) << c.what;
    }
}

}  // namespace
