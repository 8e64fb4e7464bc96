// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// One filter of a graph as GStreamer sees it: a bin whose ghost pads carry the pin names the
// graph description uses. GUI thread, except where a member says otherwise.

#include <gst/gst.h>

#include <memory>
#include <string>
#include <vector>

#include "camera/CameraProfile.h"
#include "platform/gst/cameras/CameraDevices.h"
#include "platform/gst/cameras/CameraDiscovery.h"
#include "platform/gst/cameras/CaptureSource.h"
#include "platform/gst/core/GstPtr.h"

namespace gstplatform {

enum class FilterKind { Camera, TestPatternCamera, Decompressor, Converter, Renderer };

// What a registered filter makes: its listed name, its kind, and for a camera the ways to reach
// it and the discovery that found it (asked for the camera's PipeWire node when its start needs
// one that was not looked for).
struct FilterRecipe {
    std::string name;
    FilterKind kind;
    CameraRoutes routes;
    std::shared_ptr<CameraDiscovery> discovery;
};

// The registered filters in collection order: the cameras `discovery` lists, the test camera,
// "AVI Decompressor", "Color Space Converter", "Video Renderer". A filter whose elements are
// missing is left out, so the graph builder reports it as not found.
std::vector<FilterRecipe> RegisteredFilters(const std::shared_ptr<CameraDiscovery>& discovery);
// The registered filters whose names `named` accepts, in collection order; the cameras among
// them as CameraDiscovery::FindCameras finds them, with the least work.
std::vector<FilterRecipe> RegisteredFiltersNamed(
    const std::shared_ptr<CameraDiscovery>& discovery,
    const std::function<bool(const std::string&)>& named);

class FilterInstance {
public:
    // A new bin for the recipe, not yet in any pipeline; a camera starts with its profile from
    // `profiles`. Throws ComError when it cannot be made.
    static std::shared_ptr<FilterInstance> Make(const FilterRecipe& recipe,
                                                const camera::ProfileStore& profiles);
    ~FilterInstance();

    const std::string& Name() const { return name_; }
    FilterKind Kind() const { return kind_; }
    GstElement* Bin() const { return bin_.get(); }
    // The ghost pads, in pin order.
    const std::vector<PadPtr>& Pins() const { return pins_; }
    // The first input pin, or nullptr for a source.
    GstPad* Input() const;
    // The camera source of a camera filter, else nullptr.
    CaptureSource* Source() const { return source_.get(); }
    // The renderer's appsink, else nullptr.
    GstElement* AppSink() const { return appSink_; }

private:
    FilterInstance(std::string name, FilterKind kind) : name_(std::move(name)), kind_(kind) {}
    void AddPin(const char* name, GstPadDirection direction, GstPad* target);

    std::string name_;
    FilterKind kind_;
    ElementPtr bin_;
    std::vector<PadPtr> pins_;
    std::unique_ptr<CaptureSource> source_;
    GstElement* appSink_ = nullptr;  // owned by the bin
};

}  // namespace gstplatform
