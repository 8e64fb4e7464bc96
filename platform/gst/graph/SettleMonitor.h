// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Whether a graph's picture has settled since its run started or a control changed: holds the
// camera policy's camera::SettleWatch and feeds it the mean brightness of each frame that reaches
// the renderer and, for a V4L2 camera, the exposure, white balance and gain its automatic modes
// move (read by an AutoControlReader on a thread of its own). Frames are measured and controls
// read only while a settle is pending, so a settled camera costs one atomic read per frame. Fed on
// the streaming thread and the reader's, asked on the GUI thread; thread-safe.

#include <gst/gst.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "camera/SettleWatch.h"
#include "platform/gst/controls/AutoControlReader.h"
#include "platform/gst/frames/FrameBrightness.h"
#include "platform/toolkit/BgrxPicture.h"

namespace gstplatform {

class SettleMonitor {
public:
    explicit SettleMonitor(camera::SettleRule rule = {});
    // Ends the control reader, waiting for a read under way.
    ~SettleMonitor();

    // GUI thread. The graph's run started (from stopped) or one of its camera's controls changed
    // now: the frames before no longer count, and a settle is pending until the watch says
    // settled or gives up, at the latest the rule's limit from now. `controlNode` is the V4L2 node
    // whose automatic controls are read while a settle is pending (empty: none; the picture alone
    // decides); a control change reads the node of the last start.
    void Started(const std::string& controlNode);
    void ControlChanged();
    // GUI thread. The graph stopped: nothing settles any more, and the controls are no longer
    // read.
    void Stopped();

    // Streaming thread: a frame that reached the renderer, with the pane's picture made from it
    // (or null), just before it becomes the graph's newest frame. A snapshot that sees the
    // verdict a moment early takes the frame before, which agreed with this one.
    void Observe(GstSample* sample, const toolkit::SharedBgrxPicture& pane);

    // Whether a snapshot may be taken now: no settle is pending, the picture has settled, or the
    // watch's limit passed.
    bool Settled();

    // Makes `monitor` the one that ControlChangedIn finds for the elements of `pipeline`; the
    // pipeline keeps a reference to it.
    static void AttachTo(GstElement* pipeline, std::shared_ptr<SettleMonitor> monitor);
    // Tells the monitor of the graph holding `element` (if any) that a control changed.
    static void ControlChangedIn(GstElement* element);

private:
    void Restart(bool afterStart);
    // With the lock held: the settle is over; the reader stops after its read under way.
    void Finish();
    // The reader's thread.
    void AddControls(const std::optional<camera::ControlReading>& reading);
    // Ends the reader, if any, and waits for it; without the lock, which its last reading may
    // be waiting for.
    void EndReader();

    std::mutex mutex_;
    camera::SettleWatch watch_;
    FrameBrightness brightness_;
    std::atomic<bool> pending_{false};
    std::string controlNode_;                    // GUI thread
    std::unique_ptr<AutoControlReader> reader_;  // replaced on the GUI thread, under the lock
};

}  // namespace gstplatform
