// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Where the served camera's frames meet the HTTP clients: the newest frame as one JPEG, shared by
// every client, and nothing older (a client that is slow takes the newest frame when it is ready
// and skips the rest; no queue grows). A camera's JPEG frame is passed on as it came (with the
// standard Huffman tables where it had none); a raw frame is encoded once, on the camera's
// streaming thread, and only while someone watches (a stream client, or a snapshot asked for).
// It also tells the camera's front end when watchers come and go, and the clients what became of
// the camera (running, settled, failed and why). Any thread, except where a member says.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/quartz/CameraFrames.h"

namespace serve {

// JPEG quality of a raw camera's frames; 80 is what camera servers commonly send.
constexpr int kServedJpegQuality = 80;

struct ServedFrame {
    std::uint64_t number = 0;  // counts the camera's frames since the hub was made, from 1
    std::int32_t width = 0, height = 0;
    std::shared_ptr<const QuartzTypeLib::ICameraFrame> passedOn;  // a JPEG frame as it came
    std::vector<std::uint8_t> encoded;                            // a raw frame, encoded
    std::span<const std::uint8_t> Jpeg() const {
        return passedOn ? passedOn->Jpeg() : std::span<const std::uint8_t>(encoded);
    }
};
using FramePtr = std::shared_ptr<const ServedFrame>;

// What clients see of the camera: for /state and the 503 answers.
struct CameraReport {
    std::string camera;
    bool running = false;
    std::int32_t width = 0, height = 0;
    double framesPerSecond = 0;
    int watchers = 0;
    std::string problem;  // why the camera is not running, in plain words; empty when it is
};

class FrameHub : public std::enable_shared_from_this<FrameHub> {
public:
    explicit FrameHub(std::string cameraName);

    // The listener the camera session calls on its streaming thread. It holds the hub.
    QuartzTypeLib::FrameListener Listener();

    // Called (any thread, never under the hub's lock) when the number of watchers goes from 0 to
    // 1 or from 1 to 0; the front end posts it to its own thread.
    void SetDemandChanged(std::function<void()> changed);

    // A client that needs frames: a stream while it lasts, or a snapshot until it is answered.
    class Watch {
    public:
        explicit Watch(std::shared_ptr<FrameHub> hub);
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

    private:
        std::shared_ptr<FrameHub> hub_;
    };
    int Watchers() const;

    // A stream client's next frame: the newest one numbered after `after`, waiting at most
    // `wait` for it. Null when none came in time or the hub closed.
    FramePtr NextFrame(std::uint64_t after, std::chrono::milliseconds wait);
    // The newest frame, without waiting (null before the first one or after a failure).
    FramePtr Newest() const;

    // A snapshot: waits at most `wait` for a frame taken once the picture had settled after the
    // camera's latest start. Null with `problem` set when the camera failed to start or failed
    // meanwhile (a failure reported after the call), or when the wait ran out.
    FramePtr SettledFrame(std::chrono::milliseconds wait, std::string& problem);

    // The front end's thread: what became of the camera.
    void SetCameraName(std::string name);
    void CameraStarted();
    void PictureSettled();
    void CameraFailed(const std::string& inPlainWords);
    void CameraStopped();

    CameraReport Report() const;

    // No more waiting: every wait returns at once (the server is stopping).
    void Close();
    bool Closed() const;

private:
    void OnFrame(const std::shared_ptr<const QuartzTypeLib::ICameraFrame>& frame);
    // Streaming thread: the JPEG of a raw frame; empty when it cannot be made.
    std::vector<std::uint8_t> Encode(const QuartzTypeLib::ICameraFrame& frame);
    void AddWatcher(int change);

    std::function<void()> demandChanged_;

    mutable std::mutex mutex_;
    std::string cameraName_;
    std::condition_variable changed_;
    int watchers_ = 0;
    bool closed_ = false;
    bool running_ = false;
    bool settled_ = false;
    std::uint64_t settledFrom_ = 0;  // the first frame a snapshot may take
    std::uint64_t failures_ = 0;     // counts CameraFailed calls
    std::string problem_;
    std::uint64_t frameCount_ = 0;
    std::int32_t width_ = 0, height_ = 0;
    FramePtr newest_;
    std::deque<std::chrono::steady_clock::time_point> frameTimes_;  // the last second's frames

    std::mutex encodeMutex_;            // one encoder's buffers, one streaming thread at a time
    std::vector<std::uint8_t> pixels_;  // a raw frame as B, G, R, X rows, reused
};

}  // namespace serve
