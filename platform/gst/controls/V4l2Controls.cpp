// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/controls/V4l2Controls.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/gst/core/GstLog.h"

namespace gstplatform {

namespace {
// Opens a camera's device node and lists, reads and writes its controls through ioctls, all on one
// descriptor held for the object's life. A node that cannot be opened does not throw: the object
// stays usable, with an empty list, refused writes and empty reads. The ids that a listing returns
// are what reading and writing take.
int Ioctl(int fd, unsigned long request, void* argument) {
    int result;
    // A signal can interrupt the call before it has done its work, so EINTR is tried again; other
    // errors go back with errno intact for the log lines.
    do result = ::ioctl(fd, request, argument);
    while (result < 0 && errno == EINTR);
    return result;
}
}  // namespace

std::string NormaliseControlName(const std::string& name) {
    std::string key;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // isalnum and tolower are undefined for negative values, which a plain char holds for
        // bytes above 127.
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (!std::isalnum(c)) continue;
        // The separator is written only when the next letter or digit arrives, so the run " (" in
        // "Exposure (Absolute)" gives one underscore and the closing bracket none. A non-empty key
        // means i is at least 1, which keeps name[i - 1] in range.
        if (!key.empty() && !std::isalnum(static_cast<unsigned char>(name[i - 1]))) key += '_';
        key += static_cast<char>(std::tolower(c));
    }
    return key;
}

V4l2Device::V4l2Device(const std::string& node) : node_(node) {
    fd_ = toolkit::UniqueFd(::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    if (!fd_.IsValid())
        kCameraLog.Warning("cannot open %s for its controls: %s", node.c_str(),
                           std::strerror(errno));
}

std::vector<V4l2Control> V4l2Device::Controls(const std::vector<std::uint32_t>& skip) const {
    std::vector<V4l2Control> controls;
    if (!fd_.IsValid()) return controls;
    v4l2_query_ext_ctrl query{};
    query.id = V4L2_CTRL_FLAG_NEXT_CTRL;
    while (Ioctl(fd_.Get(), VIDIOC_QUERY_EXT_CTRL, &query) == 0) {
        const std::uint32_t id = query.id;
        // The driver has replaced the id with that of the control it found. The flag must be back
        // before the first `continue`, or a skipped control would be queried again without end.
        query.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
        const std::uint32_t controlClass = V4L2_CTRL_ID2CLASS(id);
        if (controlClass != V4L2_CTRL_CLASS_USER && controlClass != V4L2_CTRL_CLASS_CAMERA)
            continue;
        if (query.flags &
            (V4L2_CTRL_FLAG_DISABLED | V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_INACTIVE))
            continue;
        if (std::find(skip.begin(), skip.end(), id) != skip.end()) continue;
        V4l2Control control;
        switch (query.type) {
            case V4L2_CTRL_TYPE_INTEGER:
                control.kind = V4l2Control::Kind::Integer;
                break;
            case V4L2_CTRL_TYPE_BOOLEAN:
                control.kind = V4l2Control::Kind::Boolean;
                break;
            case V4L2_CTRL_TYPE_MENU:
                control.kind = V4l2Control::Kind::Menu;
                break;
            default:
                continue;  // buttons, strings, integer menus, compound controls
        }
        // Integer controls are 32-bit; the ranges fit an int.
        control.id = id;
        control.label.assign(query.name, strnlen(query.name, sizeof query.name));
        control.key = NormaliseControlName(control.label);
        control.minimum = int(query.minimum);
        control.maximum = int(query.maximum);
        // A step of 0 becomes 1, so users of the step can divide by it.
        control.step = std::max<int>(1, int(query.step));
        control.defaultValue = int(query.default_value);
        v4l2_control current{id, 0};
        if (Ioctl(fd_.Get(), VIDIOC_G_CTRL, &current) != 0) continue;
        control.value = current.value;
        if (control.kind == V4l2Control::Kind::Menu) {
            // Menus may have gaps: with a range of 0 to 3 and no item 2, the entries are 0, 1 and
            // 3. Each entry therefore keeps its driver index, which is not its position in the
            // vector.
            for (int index = control.minimum; index <= control.maximum; ++index) {
                v4l2_querymenu item{};
                item.id = id;
                item.index = std::uint32_t(index);
                if (Ioctl(fd_.Get(), VIDIOC_QUERYMENU, &item) == 0)
                    control.menu.emplace_back(
                        index, std::string(reinterpret_cast<const char*>(item.name),
                                           strnlen(reinterpret_cast<const char*>(item.name),
                                                   sizeof item.name)));
            }
            if (control.menu.empty()) continue;
        }
        controls.push_back(std::move(control));
    }
    return controls;
}

// A driver may clamp or round a value it accepts; success does not tell that, but a later Get
// does.
bool V4l2Device::Set(std::uint32_t id, int value) const {
    v4l2_control control{id, value};
    if (fd_.IsValid() && Ioctl(fd_.Get(), VIDIOC_S_CTRL, &control) == 0) return true;
    kCameraLog.Warning("%s refused the value %d for control 0x%08x: %s", node_.c_str(), value, id,
                       std::strerror(errno));
    return false;
}

std::optional<int> V4l2Device::Get(std::uint32_t id) const {
    v4l2_control control{id, 0};
    if (!fd_.IsValid() || Ioctl(fd_.Get(), VIDIOC_G_CTRL, &control) != 0) return std::nullopt;
    return control.value;
}

}  // namespace gstplatform
