// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Each new frame of a running graph, as the camera sent it, for a front end that passes frames
// on (the HTTP server): a graph offers IFrameSource beside its other interfaces, and calls the
// listener on its streaming thread as each frame arrives, with no queue and no wake-up of the GUI
// thread. A listener that has no use for a frame returns at once; one that is slow holds up the
// camera's next frame, so it takes what it needs and leaves the heavy work to its own threads.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <utility>

namespace QuartzTypeLib {

class ICameraFrame {
public:
    virtual ~ICameraFrame() = default;
    virtual std::int32_t Width() const = 0;
    virtual std::int32_t Height() const = 0;
    // The frame's JPEG image as the camera sent it, with the standard Huffman tables inserted
    // when the camera left them out (many UVC cameras do, and some decoders then fail); empty
    // for a raw frame. Valid as long as the frame.
    virtual std::span<const std::uint8_t> Jpeg() const = 0;
    // A raw frame converted to 32-bit B, G, R, X rows, top row first, `stride` bytes apart, into
    // `pixels` (at least stride x Height bytes). False when it cannot be converted, or for a
    // JPEG frame. Any thread, as long as the frame is held.
    virtual bool WriteBgrx(std::uint8_t* pixels, std::size_t stride) const = 0;
};

// Called on a streaming thread for each frame. Holding the frame holds the camera's buffer:
// let it go soon.
using FrameListener = std::function<void(const std::shared_ptr<const ICameraFrame>& frame)>;

class IFrameSource {
public:
    virtual ~IFrameSource() = default;
    // From now on each new frame goes to `listener` (none: frames go nowhere). A call already
    // under way on a streaming thread may still finish after this returns, so what the listener
    // refers to must be held by the listener itself. GUI thread.
    virtual void SetFrameListener(FrameListener listener) = 0;
};

// Where a graph keeps its listener between the GUI thread that sets it and the streaming threads
// that call it; the lock is held only to copy the listener, never during the call.
class FrameListenerSlot {
public:
    void Set(FrameListener listener) {
        auto held = listener ? std::make_shared<const FrameListener>(std::move(listener)) : nullptr;
        std::lock_guard lock(mutex_);
        listener_.swap(held);
    }
    bool Listening() const {
        std::lock_guard lock(mutex_);
        return listener_ != nullptr;
    }
    // Streaming thread: `makeFrame` runs only when someone listens.
    template <class MakeFrame>
    void Deliver(MakeFrame makeFrame) const {
        std::shared_ptr<const FrameListener> listener;
        {
            std::lock_guard lock(mutex_);
            listener = listener_;
        }
        if (!listener) return;
        if (std::shared_ptr<const ICameraFrame> frame = makeFrame()) (*listener)(frame);
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const FrameListener> listener_;
};

}  // namespace QuartzTypeLib
