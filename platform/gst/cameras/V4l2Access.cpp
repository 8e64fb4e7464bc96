#include "platform/gst/cameras/V4l2Access.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace gstplatform {

bool CanStreamFrom(const std::string& node) {
    const int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    v4l2_requestbuffers request{};
    request.count = 0;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    int result;
    do result = ::ioctl(fd, VIDIOC_REQBUFS, &request);
    while (result < 0 && errno == EINTR);
    const bool busy = result < 0 && errno == EBUSY;
    ::close(fd);
    // Any other refusal (a driver without MMAP buffers) is v4l2src's to meet and report.
    return !busy;
}

}  // namespace gstplatform
