// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The fake camera at the V4L2 level, as any V4L2 program sees it: what it says it is, the
// formats it lists, one open at a time may stream, buffers, readiness through poll(), and what
// an unplug does to an open file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/dma-buf.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/fakecam/FakeCameras.h"

using fakecam::FakeCameras;

namespace {

// These tests drive a camera node with raw V4L2 calls and compare the errno of each call, with 0
// for success. An open is wrapped so that it closes itself, and the fixture's helpers build
// formats, start a stream and poll. Streaming follows a fixed order: set the format, request
// buffers, queue them, switch the stream on, then poll and dequeue. The first successful S_FMT
// claims the camera for that open, and requesting zero buffers gives it up, which is the state the
// sharing test turns on.
class Fd {
public:
    // A failed open leaves -1 in the object and does not throw, so tests check get() where it
    // matters.
    explicit Fd(const std::string& path, int flags = O_RDWR) : fd_(::open(path.c_str(), flags)) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor twice, and the second close could hit an unrelated
    // file that had reused the number.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

    // The ioctl's errno, or 0 when it succeeded.
    template <typename T>
    int Call(unsigned long request, T* argument) const {
        // errno is read right after the call, before another library call can change it.
        return ::ioctl(fd_, request, argument) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

class Device : public testing::Test {
protected:
    // Runs after the test body has ended, so descriptors held in local Fd objects are already
    // closed when the cameras go.
    void TearDown() override { FakeCameras::RemoveAll(); }

    static v4l2_format Format(std::uint32_t fourcc, std::uint32_t width, std::uint32_t height) {
        // All other fields stay zero. For the field order that means "any", and the line and image
        // sizes are the driver's to fill in.
        v4l2_format format{};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        format.fmt.pix.pixelformat = fourcc;
        format.fmt.pix.width = width;
        format.fmt.pix.height = height;
        return format;
    }

    // S_FMT, REQBUFS(count), QBUF of every buffer, STREAMON.
    static void Stream(const Fd& camera, unsigned count) {
        // The assertions here return from this helper only, not from the calling test, and they
        // need it to return void.
        v4l2_format format = Format(V4L2_PIX_FMT_YUYV, 640, 480);
        ASSERT_EQ(camera.Call(VIDIOC_S_FMT, &format), 0);
        v4l2_requestbuffers request{count, V4L2_BUF_TYPE_VIDEO_CAPTURE, V4L2_MEMORY_MMAP, 0, 0, {}};
        ASSERT_EQ(camera.Call(VIDIOC_REQBUFS, &request), 0);
        // A driver may grant a different number than asked; the loop below queues exactly count
        // buffers and relies on having them.
        ASSERT_EQ(request.count, count);
        // With every buffer queued up front, count frames can finish without another QBUF. Tests
        // that dequeue without requeuing use this to run the camera out of buffers.
        for (unsigned i = 0; i < count; ++i) {
            v4l2_buffer buffer{};
            buffer.index = i;
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            ASSERT_EQ(camera.Call(VIDIOC_QBUF, &buffer), 0);
        }
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        ASSERT_EQ(camera.Call(VIDIOC_STREAMON, &type), 0);
    }

    static short PollEvents(const Fd& camera, int timeoutMs) {
        pollfd entry{camera.get(), POLLIN, 0};
        // A timeout and a failed poll both come back as 0. POLLERR can be returned although only
        // POLLIN is requested, since poll() reports errors unasked.
        return ::poll(&entry, 1, timeoutMs) == 1 ? entry.revents : 0;
    }
};

TEST_F(Device, DescribesItselfAsAUvcCamera) {
    Fd camera(FakeCameras::AddCamera("cam", {"card=Lab Camera", "bus=usb-0000:00:14.0-7"}));
    ASSERT_GE(camera.get(), 0);
    v4l2_capability capability{};
    ASSERT_EQ(camera.Call(VIDIOC_QUERYCAP, &capability), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(capability.driver), "uvcvideo");
    EXPECT_STREQ(reinterpret_cast<char*>(capability.card), "Lab Camera");
    EXPECT_STREQ(reinterpret_cast<char*>(capability.bus_info), "usb-0000:00:14.0-7");
    // Compared for equality, so an additional capability fails as surely as a missing one.
    EXPECT_EQ(capability.device_caps,
              V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING | V4L2_CAP_EXT_PIX_FORMAT);
    // This flag is what tells a program that device_caps is filled in at all.
    EXPECT_TRUE(capability.capabilities & V4L2_CAP_DEVICE_CAPS);
    v4l2_input input{};
    ASSERT_EQ(camera.Call(VIDIOC_ENUMINPUT, &input), 0);
    EXPECT_EQ(input.type, unsigned(V4L2_INPUT_TYPE_CAMERA));
    std::uint32_t unsupported = 0;
    EXPECT_EQ(camera.Call(VIDIOC_G_STD, &unsupported), ENOTTY);
    char byte;
    EXPECT_EQ(::read(camera.get(), &byte, 1), -1) << "a UVC camera has no read()";
}

TEST_F(Device, ListsItsFormatsSizesAndRates) {
    struct Case {
        std::vector<std::string> conf;
        std::vector<std::uint32_t> fourccs;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> firstFormatSizes;
        std::vector<std::uint32_t> firstSizeRates;  // fps; empty: the enumeration fails
        // Left 0 for the row without rates, where the loop that compares it is never entered.
        std::uint32_t intervalType;
    };
    // Both separators in a formats option take their meaning from what follows. After ";" a number
    // is another rate of the same size and a name is a new format, as in "@30;15" and "@30;YUYV:";
    // after "," a size continues the current format and a name begins another.
    const Case cases[] = {
        {{"formats=MJPG:1920x1080@30,YUYV:640x480@30;15"},
         {V4L2_PIX_FMT_MJPEG, V4L2_PIX_FMT_YUYV},
         {{1920, 1080}},
         {30},
         V4L2_FRMIVAL_TYPE_DISCRETE},
        {{"formats=YUYV:640x480@30;15,320x240@30"},
         {V4L2_PIX_FMT_YUYV},
         {{640, 480}, {320, 240}},
         {30, 15},
         V4L2_FRMIVAL_TYPE_DISCRETE},
        {{"formats=MJPG:1280x720@30;YUYV:640x480@30"},
         {V4L2_PIX_FMT_MJPEG, V4L2_PIX_FMT_YUYV},
         {{1280, 720}},
         {30},
         V4L2_FRMIVAL_TYPE_DISCRETE},
        {{"formats=YUYV:640x480@30", "no_intervals=1"}, {V4L2_PIX_FMT_YUYV}, {{640, 480}}, {}, 0},
        {{"formats=YUYV:640x480@30", "no_intervals=continuous"},
         {V4L2_PIX_FMT_YUYV},
         {{640, 480}},
         {30},
         V4L2_FRMIVAL_TYPE_CONTINUOUS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conf[0] + (c.conf.size() > 1 ? " " + c.conf[1] : ""));
        // Every pass describes "cam" anew under the same name, and the descriptor closes at the
        // end of the pass.
        Fd camera(FakeCameras::AddCamera("cam", c.conf));
        std::vector<std::uint32_t> fourccs;
        for (v4l2_fmtdesc format{0, V4L2_BUF_TYPE_VIDEO_CAPTURE, 0, {}, 0, 0, {}};
             camera.Call(VIDIOC_ENUM_FMT, &format) == 0; ++format.index) {
            fourccs.push_back(format.pixelformat);
            // The flag must be there for MJPEG and absent for the raw format; the two sides have
            // to agree for each entry.
            EXPECT_EQ(format.flags == V4L2_FMT_FLAG_COMPRESSED,
                      format.pixelformat == V4L2_PIX_FMT_MJPEG);
        }
        EXPECT_EQ(fourccs, c.fourccs);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
        v4l2_frmsizeenum size{};
        // Only the first format's sizes are walked, so a second format's sizes are not compared
        // with anything.
        size.pixel_format = c.fourccs[0];
        for (; camera.Call(VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index)
            sizes.emplace_back(size.discrete.width, size.discrete.height);
        EXPECT_EQ(sizes, c.firstFormatSizes);
        v4l2_frmivalenum interval{};
        interval.pixel_format = c.fourccs[0];
        interval.width = sizes[0].first;
        interval.height = sizes[0].second;
        std::vector<std::uint32_t> rates;
        for (; camera.Call(VIDIOC_ENUM_FRAMEINTERVALS, &interval) == 0; ++interval.index) {
            EXPECT_EQ(interval.type, c.intervalType);
            // An interval is seconds per frame, so 1/30 gives 30 fps. For a continuous range the
            // same bytes of the union hold the shortest interval, which makes this the highest
            // rate.
            rates.push_back(interval.discrete.denominator / interval.discrete.numerator);
            // A continuous range is a single entry at index 0 that describes everything, so there
            // is no next one to ask for.
            if (interval.type != V4L2_FRMIVAL_TYPE_DISCRETE) break;
        }
        EXPECT_EQ(rates, c.firstSizeRates);
    }
}

TEST_F(Device, SnapsFormatsAndRatesToWhatItHas) {
    Fd camera(FakeCameras::AddCamera("cam", {"formats=YUYV:640x480@30;15,320x240@30"}));
    struct Case {
        v4l2_format asked;
        std::uint32_t width, height, bytesPerLine;
    };
    // Each case is copied because TRY_FMT writes its answer into the struct. A size too small or
    // too large moves to one the camera has, and an unknown format becomes YUYV. YUYV takes two
    // bytes a pixel: 320 wide gives 640 bytes a line, and 240 lines give 153600 bytes.
    for (Case c : {Case{Format(V4L2_PIX_FMT_YUYV, 300, 200), 320, 240, 640},
                   Case{Format(V4L2_PIX_FMT_YUYV, 1920, 1080), 640, 480, 1280},
                   Case{Format(V4L2_PIX_FMT_H264, 640, 480), 640, 480, 1280}}) {
        // Asking for something the camera lacks is no error; the call succeeds and reports the
        // nearest thing it would do.
        ASSERT_EQ(camera.Call(VIDIOC_TRY_FMT, &c.asked), 0);
        EXPECT_EQ(c.asked.fmt.pix.pixelformat, V4L2_PIX_FMT_YUYV);
        EXPECT_EQ(c.asked.fmt.pix.width, c.width);
        EXPECT_EQ(c.asked.fmt.pix.height, c.height);
        EXPECT_EQ(c.asked.fmt.pix.bytesperline, c.bytesPerLine);
        EXPECT_EQ(c.asked.fmt.pix.sizeimage, c.bytesPerLine * c.height);
        EXPECT_EQ(c.asked.fmt.pix.field, unsigned(V4L2_FIELD_NONE));
    }
    v4l2_streamparm parm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // 20 is 5 away from 15 and 10 away from 30, and 25 is the other way round. Compared as
    // intervals, 20 fps would be a tie, 50 ms lying midway between 33.3 and 66.7 ms.
    for (auto [wanted, got] : {std::pair{20u, 15u}, std::pair{25u, 30u}, std::pair{15u, 15u}}) {
        parm.parm.capture.timeperframe = {1, wanted};
        ASSERT_EQ(camera.Call(VIDIOC_S_PARM, &parm), 0);
        EXPECT_EQ(parm.parm.capture.timeperframe.denominator, got) << wanted << " fps";
        // Read into a fresh struct, to show that the rate was stored and not merely echoed by
        // S_PARM.
        v4l2_streamparm current{};
        current.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        ASSERT_EQ(camera.Call(VIDIOC_G_PARM, &current), 0);
        EXPECT_EQ(current.parm.capture.timeperframe.denominator, got);
        EXPECT_EQ(current.parm.capture.capability, unsigned(V4L2_CAP_TIMEPERFRAME));
    }
}

TEST_F(Device, OneOpenAtATimeMayStreamAcrossOpensOfThisProcess) {
    std::string node = FakeCameras::AddCamera("cam", {});
    // Both opens succeed, as opening alone claims nothing; the claim begins with S_FMT.
    Fd first(node), second(node);
    v4l2_format format = Format(V4L2_PIX_FMT_YUYV, 640, 480);
    ASSERT_EQ(first.Call(VIDIOC_S_FMT, &format), 0);
    EXPECT_TRUE(FakeCameras::IsBusy("cam"));
    EXPECT_EQ(second.Call(VIDIOC_S_FMT, &format), EBUSY);
    v4l2_requestbuffers request{2, V4L2_BUF_TYPE_VIDEO_CAPTURE, V4L2_MEMORY_MMAP, 0, 0, {}};
    EXPECT_EQ(second.Call(VIDIOC_REQBUFS, &request), EBUSY);
    // Everyone may still look and try.
    EXPECT_EQ(second.Call(VIDIOC_TRY_FMT, &format), 0);
    EXPECT_EQ(second.Call(VIDIOC_G_FMT, &format), 0);
    ASSERT_EQ(first.Call(VIDIOC_REQBUFS, &request), 0);
    // Index 0 exists by now, because the first open has just been granted two buffers. The EBUSY
    // answers below are therefore about who owns them, not about a bad index.
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    EXPECT_EQ(second.Call(VIDIOC_QUERYBUF, &buffer), EBUSY);
    EXPECT_EQ(second.Call(VIDIOC_QBUF, &buffer), EBUSY);
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    EXPECT_EQ(second.Call(VIDIOC_STREAMON, &type), EBUSY);
    v4l2_exportbuffer exported{V4L2_BUF_TYPE_VIDEO_CAPTURE, 0, 0, O_CLOEXEC, -1, {}};
    EXPECT_EQ(second.Call(VIDIOC_EXPBUF, &exported), EBUSY);
    // The format is fixed while the streaming open has buffers, even for itself.
    EXPECT_EQ(first.Call(VIDIOC_S_FMT, &format), EBUSY);
    // Giving the buffers back gives up the camera.
    request.count = 0;
    ASSERT_EQ(first.Call(VIDIOC_REQBUFS, &request), 0);
    // Announces that buffers may be freed while a mapping or an export of them is still alive.
    EXPECT_TRUE(request.capabilities & V4L2_BUF_CAP_SUPPORTS_ORPHANED_BUFS);
    EXPECT_FALSE(FakeCameras::IsBusy("cam"));
    EXPECT_EQ(second.Call(VIDIOC_S_FMT, &format), 0);
}

TEST_F(Device, FinishedBuffersMakeTheFdReadableOneByOne) {
    // Non-blocking, so that dequeuing with nothing ready returns EAGAIN instead of waiting.
    Fd camera(FakeCameras::AddCamera("cam", {"formats=YUYV:640x480@30"}), O_RDWR | O_NONBLOCK);
    Stream(camera, 2);
    ASSERT_TRUE(PollEvents(camera, 5000) & POLLIN);
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    ASSERT_EQ(camera.Call(VIDIOC_DQBUF, &buffer), 0);
    // YUYV has two bytes a pixel, so a full frame is 614400 bytes.
    EXPECT_EQ(buffer.bytesused, 640u * 480 * 2);
    EXPECT_EQ(buffer.field, unsigned(V4L2_FIELD_NONE));
    EXPECT_TRUE(buffer.flags & V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC);
    // Both buffers done, none queued: nothing more to dequeue, and poll says so.
    ASSERT_TRUE(PollEvents(camera, 5000) & POLLIN);
    // Dequeued into a copy, because the first buffer's index is needed later to map, export and
    // requeue it.
    v4l2_buffer second = buffer;
    ASSERT_EQ(camera.Call(VIDIOC_DQBUF, &second), 0);
    // Greater, not exactly one more: the sequence counts frames, and a dropped one leaves a gap.
    EXPECT_GT(second.sequence, buffer.sequence);
    // 100 ms covers about three frames at 30 fps, so a frame would have appeared if any buffer
    // were still queued.
    EXPECT_EQ(PollEvents(camera, 100), 0);
    EXPECT_EQ(camera.Call(VIDIOC_DQBUF, &second), EAGAIN);

    // The frame is in the mapping, and in the DMABUF export of the same buffer.
    v4l2_buffer described = buffer;
    // Fills in the length and the offset; the offset is the token that tells mmap() which buffer
    // of the camera is meant.
    ASSERT_EQ(camera.Call(VIDIOC_QUERYBUF, &described), 0);
    void* mapped =
        ::mmap(nullptr, described.length, PROT_READ, MAP_SHARED, camera.get(), described.m.offset);
    ASSERT_NE(mapped, MAP_FAILED);
    EXPECT_EQ(
        ::mmap(nullptr, described.length, PROT_READ, MAP_PRIVATE, camera.get(), described.m.offset),
        MAP_FAILED);
    v4l2_exportbuffer exported{V4L2_BUF_TYPE_VIDEO_CAPTURE, buffer.index, 0, O_CLOEXEC, -1, {}};
    ASSERT_EQ(camera.Call(VIDIOC_EXPBUF, &exported), 0);
    // The exported descriptor stands for this one buffer, so it is mapped from offset 0 and not
    // with the camera's offset.
    void* shared = ::mmap(nullptr, described.length, PROT_READ, MAP_SHARED, exported.fd, 0);
    ASSERT_NE(shared, MAP_FAILED);
    // The comparison is stable while the stream runs, because a dequeued buffer belongs to the
    // program until it is queued again.
    EXPECT_EQ(std::memcmp(mapped, shared, buffer.bytesused), 0);
    dma_buf_sync sync{DMA_BUF_SYNC_START | DMA_BUF_SYNC_READ};
    EXPECT_EQ(::ioctl(exported.fd, DMA_BUF_IOCTL_SYNC, &sync), 0);
    ::munmap(shared, described.length);
    ::munmap(mapped, described.length);
    ::close(exported.fd);

    // A dup() is the same open: it dequeues what the original queued.
    int copy = ::dup(camera.get());
    // This is the only buffer queued at this point, so the next frame has to land in it.
    ASSERT_EQ(::ioctl(copy, VIDIOC_QBUF, &buffer), 0);
    ASSERT_TRUE(PollEvents(camera, 5000) & POLLIN);
    EXPECT_EQ(::ioctl(copy, VIDIOC_DQBUF, &buffer), 0);
    ::close(copy);
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    EXPECT_EQ(camera.Call(VIDIOC_STREAMOFF, &type), 0);
}

TEST_F(Device, AnUnpluggedCameraFailsEveryCallAndPollsAnError) {
    Fd camera(FakeCameras::AddCamera("cam", {}));
    Stream(camera, 2);
    // Waits for a first frame, so that the camera is unplugged in the middle of a running stream.
    ASSERT_TRUE(PollEvents(camera, 5000) & POLLIN);
    FakeCameras::Unplug("cam");
    // Seen at the next frame: its fd then polls an error, as an unregistered device does.
    bool error = false;
    // Up to 500 polls with 10 ms between them, about five seconds. Each poll uses a zero timeout,
    // since a frame still waiting to be dequeued would make a longer one return at once anyway.
    for (int i = 0; i < 500 && !error; ++i, usleep(10000)) error = PollEvents(camera, 0) & POLLERR;
    EXPECT_TRUE(error);
    v4l2_capability capability{};
    EXPECT_EQ(camera.Call(VIDIOC_QUERYCAP, &capability), ENODEV);
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    EXPECT_EQ(camera.Call(VIDIOC_DQBUF, &buffer), ENODEV);
    // mmap() is checked on its own because it does not pass through ioctl().
    EXPECT_EQ(::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, camera.get(), 0), MAP_FAILED);
    EXPECT_EQ(errno, ENODEV);
    EXPECT_FALSE(FakeCameras::IsBusy("cam")) << "a replugged camera is free";
    // The node itself is gone, so a new open finds no file (ENOENT), while the old open reports a
    // lost device (ENODEV).
    EXPECT_LT(::open(FakeCameras::Node("cam").c_str(), O_RDWR), 0);
    EXPECT_EQ(errno, ENOENT);
    FakeCameras::Replug("cam");
    // The returned camera is reached through a new open; the old one is not tried again.
    Fd again(FakeCameras::Node("cam"));
    EXPECT_EQ(again.Call(VIDIOC_QUERYCAP, &capability), 0);
}

TEST_F(Device, OnlyPathsInTheCameraFolderAreFaked) {
    FakeCameras::AddCamera("cam", {});
    // The camera folder's other files and everything elsewhere are left to the C library.
    Fd conf(FakeCameras::Node("cam") + ".conf", O_RDONLY);
    v4l2_capability capability{};
    // ENOTTY is the kernel's own answer for an ioctl the file does not know, which shows the call
    // was passed through.
    EXPECT_EQ(conf.Call(VIDIOC_QUERYCAP, &capability), ENOTTY);
    Fd null("/dev/null");
    EXPECT_EQ(null.Call(VIDIOC_QUERYCAP, &capability), ENOTTY);
}

}  // namespace
