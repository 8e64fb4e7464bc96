// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/graph/GraphObjects.h"

#include "platform/gst/core/GstErrors.h"
#include "platform/gst/graph/GstFilgraph.h"

namespace gstplatform {

// Turns a listed recipe into a live filter and then into pins that can be linked. Each call to
// Filter() has the graph add a filter from the recipe, Pins() wraps that filter's pads, and
// ConnectDirect() and Disconnect() hand the raw pads back to the graph. These calls, apart from
// Pins(), lock the weak graph reference first and fail if it has expired.
std::shared_ptr<QuartzTypeLib::IFilterInfo> RegFilterInfo::Filter() {
    std::shared_ptr<GstFilgraph> graph = graph_.lock();
    if (!graph) Fail(VFW_E_NOT_IN_GRAPH, "the graph of " + recipe_.name + " was released");
    return std::make_shared<FilterInfo>(graph_, graph->AddFilter(recipe_));
}

std::vector<std::shared_ptr<QuartzTypeLib::IPinInfo>> FilterInfo::Pins() {
    std::vector<std::shared_ptr<QuartzTypeLib::IPinInfo>> pins;
    for (const PadPtr& pad : filter_->Pins())
        pins.push_back(std::make_shared<PinInfo>(graph_, filter_, pad.get()));
    return pins;
}

std::string PinInfo::Name() {
    // The caller owns the returned copy of the name, so it is held here until the string is built.
    GCharPtr name(gst_pad_get_name(pad_));
    return name ? name.get() : "";
}

std::shared_ptr<GstFilgraph> PinInfo::LiveGraph() const {
    std::shared_ptr<GstFilgraph> graph = graph_.lock();
    if (!graph) Fail(VFW_E_NOT_IN_GRAPH, "the graph of " + filter_->Name() + " was released");
    return graph;
}

void PinInfo::ConnectDirect(const std::shared_ptr<QuartzTypeLib::IPinInfo>& other) {
    std::shared_ptr<GstFilgraph> graph = LiveGraph();
    if (!other) Fail(QuartzTypeLib::E_POINTER, "no pin to connect to");
    auto* input = dynamic_cast<PinInfo*>(other.get());
    // A pin of another class casts to null, and one whose graph is gone locks to null, which
    // cannot equal the live graph.
    if (!input || input->graph_.lock() != graph)
        Fail(VFW_E_NOT_IN_GRAPH, "the pins are not in the same graph");
    graph->Connect(pad_, input->pad_);
}

void PinInfo::Disconnect() {
    LiveGraph()->Disconnect(pad_);
}

}  // namespace gstplatform
