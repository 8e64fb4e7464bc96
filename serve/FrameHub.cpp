// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "serve/FrameHub.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/gdiplus/JpegEncode.h"
#include "platform/toolkit/Logging.h"
#include "platform/toolkit/OncePerSecond.h"

namespace serve {
namespace {

using Clock = std::chrono::steady_clock;
constexpr logging::Logger kLog{logging::Area::Graph, "serve"};

struct Rows {
    std::uint8_t* first;
    std::size_t stride;
};

// With first = 8 and count = 2 this gives the addresses of rows 8 and 9. It only reads the
// context, so several workers may call it at once.
void RowsAt(void* context, std::uint32_t first, std::uint32_t count, std::uint8_t** rows) {
    const auto& pixels = *static_cast<const Rows*>(context);
    for (std::uint32_t i = 0; i < count; ++i) rows[i] = pixels.first + (first + i) * pixels.stride;
}

}  // namespace

FrameHub::FrameHub(std::string cameraName) : cameraName_(std::move(cameraName)) {}

QuartzTypeLib::FrameListener FrameHub::Listener() {
    // shared_from_this needs the hub to be owned by a shared_ptr already. The copy in the listener
    // keeps the hub alive as long as the listener exists.
    return [hub = shared_from_this()](
               const std::shared_ptr<const QuartzTypeLib::ICameraFrame>& frame) {
        hub->OnFrame(frame);
    };
}

void FrameHub::SetDemandChanged(std::function<void()> changed) {
    std::lock_guard lock(mutex_);
    demandChanged_ = std::move(changed);
}

FrameHub::Watch::Watch(std::shared_ptr<FrameHub> hub) : hub_(std::move(hub)) {
    hub_->AddWatcher(+1);
}

FrameHub::Watch::~Watch() {
    hub_->AddWatcher(-1);
}

void FrameHub::AddWatcher(int change) {
    // Copied under the lock and called after it, so the callback may call the hub itself,
    // Watchers() for one; mutex_ is not recursive and would deadlock.
    std::function<void()> tell;
    {
        std::lock_guard lock(mutex_);
        watchers_ += change;
        const bool edge = (change > 0 && watchers_ == 1) || (change < 0 && watchers_ == 0);
        if (edge) tell = demandChanged_;
    }
    if (tell) tell();
}

int FrameHub::Watchers() const {
    std::lock_guard lock(mutex_);
    return watchers_;
}

void FrameHub::OnFrame(const std::shared_ptr<const QuartzTypeLib::ICameraFrame>& frame) {
    const auto now = Clock::now();
    bool wanted = false;
    std::uint64_t number = 0;
    // Declared outside the locked block so that the last reference, and the frame's memory with
    // it, goes after the unlock.
    FramePtr stale;
    {
        std::lock_guard lock(mutex_);
        // Counted before anything can drop the frame, so the numbers clients see may have gaps but
        // keep rising.
        number = ++frameCount_;
        width_ = frame->Width();
        height_ = frame->Height();
        frameTimes_.push_back(now);
        while (!frameTimes_.empty() && now - frameTimes_.front() > std::chrono::seconds(1))
            frameTimes_.pop_front();
        wanted = watchers_ > 0 && !closed_;
        // The newest frame is no longer the camera's newest: a client that comes later must
        // not get it.
        if (!wanted) stale = std::exchange(newest_, nullptr);
    }
    // Nobody watches: the frame is counted and let go, with no copy and no encoding.
    if (!wanted) return;
    // Filled without mutex_, so clients can go on taking the previous frame while this one is
    // encoded.
    auto served = std::make_shared<ServedFrame>();
    served->number = number;
    served->width = frame->Width();
    served->height = frame->Height();
    if (!frame->Jpeg().empty())
        served->passedOn = frame;
    else
        served->encoded = Encode(*frame);
    // A failed encoding leaves the previous frame in newest_ and wakes nobody.
    if (served->Jpeg().empty()) return;
    FramePtr replaced;
    {
        std::lock_guard lock(mutex_);
        replaced = std::exchange(newest_, std::move(served));
    }
    changed_.notify_all();
    // `replaced` goes here, outside the lock, unless a client still sends it.
}

std::vector<std::uint8_t> FrameHub::Encode(const QuartzTypeLib::ICameraFrame& frame) {
    std::lock_guard lock(encodeMutex_);
    const auto width = std::size_t(frame.Width()), height = std::size_t(frame.Height());
    const std::size_t stride = width * 4;
    pixels_.resize(stride * height);
    static toolkit::OncePerSecond complaints;
    if (!frame.WriteBgrx(pixels_.data(), stride)) {
        if (complaints.Due()) kLog.Warning("a raw frame could not be converted; skipped");
        return {};
    }
    Rows rows{pixels_.data(), stride};
    gdiplus::JpegJob job;
    job.width = std::uint32_t(width);
    job.height = std::uint32_t(height);
    job.quality = kServedJpegQuality;
    job.rowsAt = &RowsAt;
    job.context = &rows;
    job.rowsFromAnyThread = true;  // strips on the shared workers
    char* bytes = nullptr;
    std::size_t size = 0;
    std::FILE* memory = ::open_memstream(&bytes, &size);
    if (!memory) return {};
    char error[200] = {};
    const bool encoded = gdiplus::EncodeJpeg(job, memory, error);
    // Closing comes before the buffer is read: open_memstream settles `bytes` and `size` only at a
    // flush or close.
    std::fclose(memory);
    std::vector<std::uint8_t> jpeg;
    if (encoded)
        jpeg.assign(reinterpret_cast<std::uint8_t*>(bytes),
                    reinterpret_cast<std::uint8_t*>(bytes) + size);
    else if (complaints.Due())
        kLog.Warning("a raw frame could not be encoded: %s", error);
    // The buffer open_memstream made belongs to the caller, so it is freed after a failed encoding
    // too.
    std::free(bytes);
    return jpeg;
}

FramePtr FrameHub::NextFrame(std::uint64_t after, std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    // A client that last had 10 when 14 is the newest gets 14 at once; 11 to 13 are skipped.
    changed_.wait_for(lock, wait, [&] { return closed_ || (newest_ && newest_->number > after); });
    if (closed_ || !newest_ || newest_->number <= after) return nullptr;
    return newest_;
}

FramePtr FrameHub::Newest() const {
    std::lock_guard lock(mutex_);
    return newest_;
}

FramePtr FrameHub::SettledFrame(std::chrono::milliseconds wait, std::string& problem) {
    std::unique_lock lock(mutex_);
    // Remembering the count lets the wait end for a failure reported during this call and not for
    // an earlier one.
    const std::uint64_t failuresBefore = failures_;
    const bool ready = changed_.wait_for(lock, wait, [&] {
        return closed_ || failures_ != failuresBefore ||
               (settled_ && newest_ && newest_->number >= settledFrom_);
    });
    // The second condition serves a failure from before the call with no start since: once the
    // wait is over, its stored reason is given instead of the timeout text.
    if (failures_ != failuresBefore || (!running_ && !problem_.empty())) {
        problem = problem_;
        return nullptr;
    }
    if (!ready || closed_) {
        problem = "the camera sent no picture in time";
        return nullptr;
    }
    return newest_;
}

void FrameHub::SetCameraName(std::string name) {
    std::lock_guard lock(mutex_);
    cameraName_ = std::move(name);
}

void FrameHub::CameraStarted() {
    {
        std::lock_guard lock(mutex_);
        running_ = true;
        // Frames of the new start do not satisfy SettledFrame until PictureSettled is called
        // again.
        settled_ = false;
        problem_.clear();
    }
    changed_.notify_all();
}

void FrameHub::PictureSettled() {
    {
        std::lock_guard lock(mutex_);
        // When 40 frames have been counted, snapshots take number 40 or later. Number 40 itself
        // may have been dropped unwatched; the wait then lasts until a later one is published.
        settled_ = true;
        // The frame the settle watch judged was the newest; the next one is at least as good.
        settledFrom_ = frameCount_;
    }
    changed_.notify_all();
}

void FrameHub::CameraFailed(const std::string& inPlainWords) {
    FramePtr dropped;
    {
        std::lock_guard lock(mutex_);
        running_ = false;
        settled_ = false;
        ++failures_;
        // Never left empty, because SettledFrame tells a failed camera from one not started by
        // whether problem_ holds text.
        problem_ = inPlainWords.empty() ? std::string("the camera failed") : inPlainWords;
        dropped = std::exchange(newest_, nullptr);
    }
    changed_.notify_all();
}

void FrameHub::CameraStopped() {
    FramePtr dropped;
    {
        std::lock_guard lock(mutex_);
        // problem_ and failures_ stay as they are: a stop after a failure keeps its reason, and a
        // waiting snapshot goes on waiting for a restart.
        running_ = false;
        settled_ = false;
        dropped = std::exchange(newest_, nullptr);
    }
    changed_.notify_all();
}

CameraReport FrameHub::Report() const {
    std::lock_guard lock(mutex_);
    CameraReport report;
    report.camera = cameraName_;
    report.running = running_;
    report.width = width_;
    report.height = height_;
    // The rate counts gaps, not frames: 31 times spread over one second have 30 gaps, so 30 a
    // second.
    if (running_ && frameTimes_.size() >= 2) {
        const double seconds =
            std::chrono::duration<double>(frameTimes_.back() - frameTimes_.front()).count();
        if (seconds > 0) report.framesPerSecond = double(frameTimes_.size() - 1) / seconds;
    }
    report.watchers = watchers_;
    report.problem = running_ ? std::string() : problem_;
    return report;
}

void FrameHub::Close() {
    {
        std::lock_guard lock(mutex_);
        // Nothing sets this back; a frame that arrives later is still counted but not published.
        closed_ = true;
    }
    changed_.notify_all();
}

bool FrameHub::Closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

}  // namespace serve
