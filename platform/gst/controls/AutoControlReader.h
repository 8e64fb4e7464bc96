// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Reads the controls a V4L2 camera's automatic modes move (exposure time, white-balance
// temperature, gain) while its picture settles, on a thread of its own: on uvcvideo each read of
// such a control is a USB request to the camera, which a busy or faulty camera answers late (the
// driver waits up to five seconds), and the frames' streaming thread must never wait for one.
// First reads which automatic modes are on and the values they move, then those values again once
// per frame. Made and ended on the GUI thread; FrameArrived and Stop from any thread.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "camera/SettleWatch.h"

namespace gstplatform {

class AutoControlReader {
public:
    // Called on the reader's thread with each reading, or with nullopt once there is nothing
    // (more) to read: no automatic mode on, the node cannot be opened, the camera stopped
    // answering. Must not end the reader.
    using Readings = std::function<void(const std::optional<camera::ControlReading>&)>;

    // Opens `node` on the new thread and starts reading.
    AutoControlReader(std::string node, Readings readings);
    // Stops, waiting for a read under way.
    ~AutoControlReader();
    AutoControlReader(const AutoControlReader&) = delete;
    AutoControlReader& operator=(const AutoControlReader&) = delete;

    // A frame arrived: read the values once more, soon. Never waits for a read; frames that come
    // while one is under way ask for one more read, not one each.
    void FrameArrived();
    // No more readings are wanted; the thread ends after the read under way. Never waits.
    void Stop();

private:
    void Read();

    std::string node_;
    Readings readings_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool frameArrived_ = false;
    bool stop_ = false;
    std::thread thread_;  // last: starts once the members above exist
};

}  // namespace gstplatform
