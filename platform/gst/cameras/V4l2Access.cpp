// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/cameras/V4l2Access.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/toolkit/UniqueFd.h"

namespace gstplatform {

bool CanStreamFrom(const std::string& node) {
    const toolkit::UniqueFd device(::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    if (!device.IsValid()) return false;
    v4l2_requestbuffers request{};
    request.count = 0;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    int result;
    do result = ::ioctl(device.Get(), VIDIOC_REQBUFS, &request);
    while (result < 0 && errno == EINTR);
    const bool busy = result < 0 && errno == EBUSY;
    // Any other refusal (a driver without MMAP buffers) is v4l2src's to meet and report.
    return !busy;
}

}  // namespace gstplatform
