// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The capture-graph automation objects the program calls, with exactly the operations it uses.
// Objects are shared by std::shared_ptr; releasing the last reference to a graph manager
// discards the graph and its filters. A failing call throws ComError carrying its HRESULT.
// Every call is made on the GUI thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camera/CameraHolders.h"
#include "camera/FailureCause.h"
#include "platform/toolkit/HResult.h"
#include "platform/toolkit/PlatformError.h"
#include "platform/toolkit/Toolkit.h"

namespace QuartzTypeLib {

using namespace hresult;

// Graph states as GetState reports them.
enum FilterState : std::int32_t { State_Stopped = 0, State_Paused = 1, State_Running = 2 };

// Window style bits of the video window.
constexpr std::int32_t WS_BORDER = 0x00800000;
constexpr std::int32_t WS_DLGFRAME = 0x00400000;
constexpr std::int32_t WS_SYSMENU = 0x00080000;
constexpr std::int32_t WS_THICKFRAME = 0x00040000;
constexpr std::int32_t WS_CLIPSIBLINGS = 0x04000000;
constexpr std::int32_t WS_CLIPCHILDREN = 0x02000000;
constexpr std::int32_t WS_OVERLAPPEDWINDOW = 0x00CF0000;

class ComError : public toolkit::PlatformError {
public:
    ComError(HRESULT hr, std::string source, std::string description)
        : PlatformError(hr, std::move(source), std::move(description)) {}
    HRESULT Result() const { return Number(); }
};

class IPinInfo {
public:
    virtual ~IPinInfo() = default;
    virtual std::string Name() = 0;
    // A direct connection to `other`, with no filter inserted.
    virtual void ConnectDirect(const std::shared_ptr<IPinInfo>& other) = 0;
    virtual void Disconnect() = 0;
};

class IFilterInfo {
public:
    virtual ~IFilterInfo() = default;
    virtual std::string Name() = 0;
    // The filter's pins, in order.
    virtual std::vector<std::shared_ptr<IPinInfo>> Pins() = 0;
};

class IRegFilterInfo {
public:
    virtual ~IRegFilterInfo() = default;
    virtual std::string Name() = 0;
    // Adds a new instance of this filter to the graph it was listed by.
    virtual std::shared_ptr<IFilterInfo> Filter() = 0;
};

class IMediaControl {
public:
    virtual ~IMediaControl() = default;
    // Each change has begun when the call returns; it may complete later.
    virtual void Run() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    // The graph's state, waiting at most `timeoutMs` for a change under way to complete.
    // While a change is still under way it reports the state the graph is still in. A failed
    // change throws ComError(E_FAIL).
    virtual std::int32_t GetState(std::int32_t timeoutMs) = 0;
    // The registered filters, in order; a new collection on each call.
    virtual std::vector<std::shared_ptr<IRegFilterInfo>> RegFilterCollection() = 0;
    // The registered filters whose names `named` accepts, in collection order: what a graph
    // builder looking for one filter needs, found with the least work the backend can do (the
    // GStreamer graph looks among the V4L2 cameras first and asks PipeWire only when none of
    // them is accepted). By default, RegFilterCollection filtered.
    virtual std::vector<std::shared_ptr<IRegFilterInfo>> RegFiltersNamed(
        const std::function<bool(const std::string& name)>& named);
};

class IBasicVideo2 {
public:
    virtual ~IBasicVideo2() = default;
    virtual std::int32_t VideoWidth() = 0;
    virtual std::int32_t VideoHeight() = 0;
    // Copies the current frame into `buffer` as a packed DIB (BITMAPINFOHEADER, colour table,
    // bits). `bufferSize` is the buffer's size in bytes on entry and the bytes written on return.
    // A buffer that is too small throws ComError(E_OUTOFMEMORY) and writes nothing.
    virtual void GetCurrentImage(std::int32_t& bufferSize, void* buffer) = 0;
};

class IVideoWindow {
public:
    virtual ~IVideoWindow() = default;
    virtual std::int32_t FullScreenMode() = 0;
    virtual void SetFullScreenMode(std::int32_t mode) = 0;
    virtual std::int32_t Left() = 0;
    virtual void SetLeft(std::int32_t pixels) = 0;
    virtual std::int32_t Top() = 0;
    virtual void SetTop(std::int32_t pixels) = 0;
    virtual std::int32_t Width() = 0;
    virtual void SetWidth(std::int32_t pixels) = 0;
    virtual std::int32_t Height() = 0;
    virtual void SetHeight(std::int32_t pixels) = 0;
    virtual std::int32_t WindowStyle() = 0;
    virtual void SetWindowStyle(std::int32_t style) = 0;
    virtual toolkit::WindowHandle Owner() = 0;
    virtual void SetOwner(toolkit::WindowHandle owner) = 0;
    // -1 shown, 0 hidden.
    virtual std::int32_t Visible() = 0;
    virtual void SetVisible(std::int32_t visible) = 0;
};

// Why a graph's run failed, as far as the platform can tell; the windows say it in plain words.
// The camera policy decides it, in its own words.
using FailureCause = camera::FailureCause;

struct GraphFailure {
    FailureCause cause = FailureCause::Unknown;
    std::string reason;  // the platform's own words, for the log
    // For a busy camera: the other programs that have its device node open, where found.
    std::vector<camera::CameraHolder> holders = {};
};

// How a graph tells the GUI thread what its streaming threads saw. A run lasts from Run on a
// stopped graph to the next Stop; only its first failure counts (what follows is its echo).
class IGraphEvents {
public:
    virtual ~IGraphEvents() = default;
    using ErrorHandler = std::function<void(const GraphFailure& failure)>;
    // `handler` runs on the GUI thread from the event loop, never inside a call into the graph,
    // at most once per run: for a failure that no call has raised already. It may release the
    // graph.
    virtual void SetErrorHandler(ErrorHandler handler) = 0;
    // Waits at most `timeoutMs` for the run's first frame to reach the renderer: true once it
    // has. Throws ComError(E_FAIL) once the run has failed (RunFailure says why).
    virtual bool WaitForPicture(std::int32_t timeoutMs) = 0;
    // The first failure of the current run, if it failed; before the first run, why a call that
    // readies the run failed, where the graph could tell.
    virtual std::optional<GraphFailure> RunFailure() = 0;
    // How long the current run has gone without a frame reaching the renderer, counted from its
    // start, its last resume or its last frame.
    virtual std::chrono::milliseconds SinceProgress() = 0;
    // Whether the graph is meant to run: Run came last of Run, Pause and Stop, whether or not the
    // change has completed (a live graph whose camera sends nothing never completes it).
    virtual bool MeantToRun() = 0;
    // Whether a snapshot taken now looks like the pictures after it: the picture has settled
    // since the run's start or the last control change (the camera's automatic exposure and
    // white balance stopped moving), or the graph gave up waiting for that. True when nothing is
    // settling. Asks without waiting.
    virtual bool PictureSettled() = 0;
    // Waits at most `timeoutMs` until PictureSettled would answer true, woken by the run's
    // frames (the verdict changes only with a frame, or when the settle watch's limit passes,
    // which the next frame tells); true once it would. A failed run ends the wait with false.
    virtual bool WaitForSettledPicture(std::int32_t timeoutMs) = 0;
    // The same wait without blocking: `handler` runs once on the GUI thread, from the event loop,
    // when PictureSettled would answer true (at once when it does now) or the run has failed. A
    // later call replaces it; an empty handler ends the wait. No limit: the caller keeps its own.
    virtual void WhenPictureSettled(std::function<void()> handler) = 0;
};

// COM-style interface query: the same object seen through another of its interfaces.
// Throws ComError(E_NOINTERFACE) when the object does not offer it.
template <class Wanted, class Held>
std::shared_ptr<Wanted> QueryInterface(const std::shared_ptr<Held>& object) {
    if (!object) throw ComError(E_POINTER, "QuartzTypeLib", "Object variable not set");
    auto wanted = std::dynamic_pointer_cast<Wanted>(object);
    if (!wanted) throw ComError(E_NOINTERFACE, "QuartzTypeLib", "No such interface supported");
    return wanted;
}

// Creating a filter-graph manager. The manager offers IMediaControl, IBasicVideo2,
// IVideoWindow and IGraphEvents. The backend is chosen once: GStreamer in the program, the
// in-memory graph in tests.
using FilgraphFactory = std::function<std::shared_ptr<IMediaControl>()>;
void InstallFilgraphFactory(FilgraphFactory factory);
std::shared_ptr<IMediaControl> CreateFilgraphManager();

}  // namespace QuartzTypeLib
