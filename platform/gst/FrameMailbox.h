#pragma once
// The newest frame of a renderer. The streaming thread puts frames in (mapped BGRx samples
// wrapped as QImage::Format_RGB32, no copy; the sample stays mapped until the last copy of the
// image goes); the GUI thread gets at most one queued call at a time and takes only the newest
// frame, so frames the GUI had no time for are dropped, never queued up.

#include <gst/gst.h>

#include <QImage>
#include <functional>
#include <memory>
#include <mutex>

namespace gstplatform {

class FrameMailbox : public std::enable_shared_from_this<FrameMailbox> {
public:
    // Makes `appSink` put its samples here. The sink holds a reference to the mailbox until it
    // is disposed.
    void AttachTo(GstElement* appSink);

    // GUI thread: where delivered frames go (e.g. the video widget). May be empty.
    void SetReceiver(std::function<void(const QImage&)> receiver) {
        receiver_ = std::move(receiver);
    }

    // Any thread: the newest frame, shared, or a null image before the first frame.
    QImage Newest() const;
    // Any thread: drops the newest frame.
    void Clear();
    // Streaming thread: a new frame.
    void Put(QImage frame);

private:
    void Deliver();  // GUI thread

    mutable std::mutex mutex_;
    QImage newest_;
    bool deliveryPosted_ = false;
    std::function<void(const QImage&)> receiver_;  // GUI thread only
};

}  // namespace gstplatform
