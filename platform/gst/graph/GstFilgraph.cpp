// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/graph/GstFilgraph.h"

#include "platform/gst/graph/GraphObjects.h"

namespace gstplatform {

// Assembles the graph from its parts, then lists and adds its filters. Create() constructs the
// object and Attach() hooks up the bus and mailbox callbacks. Listing wraps recipes in objects
// that refer back to the graph, and asking one for its filter leads to AddFilter(). The full list
// is cached in registered_, which later lookups by name read too.
GstFilgraph::GstFilgraph(std::shared_ptr<CameraDiscovery> discovery,
                         std::shared_ptr<const camera::ProfileStore> profiles,
                         toolkit::RendererWindowFactory makeWindow)
    : GraphCoreAndSinks(std::move(profiles)),
      SnapshotSource(graphCore_),
      VideoWindowHost(graphCore_, graphSinks_, std::move(makeWindow)),
      discovery_(std::move(discovery)) {}

std::shared_ptr<GstFilgraph> GstFilgraph::Create(
    std::shared_ptr<CameraDiscovery> discovery,
    std::shared_ptr<const camera::ProfileStore> profiles,
    toolkit::RendererWindowFactory makeWindow) {
    // The constructor is private, so std::make_shared cannot call it.
    std::shared_ptr<GstFilgraph> graph(
        new GstFilgraph(std::move(discovery), std::move(profiles), std::move(makeWindow)));
    graph->Attach();
    return graph;
}

void GstFilgraph::Attach() {
    // This must wait until a shared_ptr owns the graph: in the constructor weak_from_this() would
    // be empty and the callbacks would do nothing.
    graphCore_.WatchBus([weak = weak_from_this()] {
        if (auto graph = weak.lock()) gst_bin_recalculate_latency(GST_BIN(graph->Pipeline()));
    });
    graphCore_.Mailbox()->SetFrameReceiver([weak = weak_from_this()](const HeldFrame& frame) {
        if (auto graph = weak.lock()) graph->ShowFrame(frame);
    });
}

GstFilgraph::~GstFilgraph() {
    // The pipeline stops before the video window goes: no frame is on its way to it then.
    graphCore_.Halt();
}

std::vector<std::shared_ptr<QuartzTypeLib::IRegFilterInfo>> GstFilgraph::Collection(
    std::vector<FilterRecipe> recipes) {
    std::vector<std::shared_ptr<QuartzTypeLib::IRegFilterInfo>> collection;
    for (FilterRecipe& recipe : recipes)
        collection.push_back(std::make_shared<RegFilterInfo>(weak_from_this(), std::move(recipe)));
    return collection;
}

std::vector<std::shared_ptr<QuartzTypeLib::IRegFilterInfo>> GstFilgraph::RegFilterCollection() {
    if (!registered_) registered_ = RegisteredFilters(discovery_);
    // Collection() takes its list by value and moves the recipes out of that copy, so the cached
    // list stays whole.
    return Collection(*registered_);
}

std::vector<std::shared_ptr<QuartzTypeLib::IRegFilterInfo>> GstFilgraph::RegFiltersNamed(
    const std::function<bool(const std::string& name)>& named) {
    // Before the first full listing a lookup by name does not fill the cache; afterwards a copy of
    // the cached list is narrowed instead.
    if (!registered_) return Collection(RegisteredFiltersNamed(discovery_, named));
    std::vector<FilterRecipe> recipes = *registered_;
    std::erase_if(recipes, [&](const FilterRecipe& recipe) { return !named(recipe.name); });
    return Collection(std::move(recipes));
}

std::shared_ptr<FilterInstance> GstFilgraph::AddFilter(const FilterRecipe& recipe) {
    std::shared_ptr<FilterInstance> filter = graphCore_.AddFilter(recipe);
    // A filter without an appsink returns null here and has nothing to feed the mailbox.
    if (GstElement* sink = filter->AppSink()) graphSinks_.Attach(sink);
    return filter;
}

}  // namespace gstplatform
