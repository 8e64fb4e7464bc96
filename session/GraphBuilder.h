// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Builds a capture graph from two short texts inside a graph manager that was just created.
//
// The filter description lists filters separated by "|"; an element is a filter name, or a
// filter name and a pin name separated by "~" (the pin must exist on the instance; at position 0
// it also marks the capture filter). The connection description lists "output~input" pin pairs
// separated by "|"; pair j joins the filter at position j to the one at position j + 1. Names are
// matched letter case aside, spaces included, with no escapes. GUI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/quartz/QuartzTypeLib.h"

namespace session {

// Every filter was found and every connection made.
constexpr std::int16_t kGraphComplete = -1;
// Connection j lacked a pin: the result is this plus j.
constexpr std::int16_t kConnectionFailed = 100;

// The graph every camera gets: the camera's "Capture" pin (the filter description starts with
// the camera's name), then decompression, colour conversion and the renderer, joined pin to pin.
constexpr const char* kFilterChainAfterCamera =
    "~Capture|AVI Decompressor|Color Space Converter|Video Renderer";
constexpr const char* kConnections = "Capture~XForm In|XForm Out~Input|XForm Out~VMR Input0";

// Called with the capture pin while connection 0 is made; runs to completion before the pin is
// disconnected and connected again, so the connection is negotiated afresh afterwards.
using CapturePinHandler = std::function<void(const std::shared_ptr<QuartzTypeLib::IPinInfo>&)>;

// Adds and connects the described filters. Returns kGraphComplete, the position of a filter that
// was not found, or kConnectionFailed + j. `captureFilter` is set to the position-0 instance
// that has the named pin. A platform failure is thrown as it comes; whatever was added or
// connected stays in the graph, for the caller to discard with the graph.
std::int16_t BuildGraph(const std::shared_ptr<QuartzTypeLib::IMediaControl>& graph,
                        const std::string& filterDescription,
                        const std::string& connectionDescription,
                        std::shared_ptr<QuartzTypeLib::IFilterInfo>& captureFilter,
                        const CapturePinHandler& showPinProps);

}  // namespace session
