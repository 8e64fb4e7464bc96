// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The registered-filter, filter and pin objects a GstFilgraph hands out. Each refers to its
// graph weakly: once the graph is released they answer their names but refuse to act
// (VFW_E_NOT_IN_GRAPH). GUI thread.

#include <memory>
#include <string>

#include "platform/gst/graph/FilterInstance.h"
#include "platform/quartz/QuartzTypeLib.h"

namespace gstplatform {

class GstFilgraph;

class RegFilterInfo final : public QuartzTypeLib::IRegFilterInfo {
public:
    RegFilterInfo(std::weak_ptr<GstFilgraph> graph, FilterRecipe recipe)
        : graph_(std::move(graph)), recipe_(std::move(recipe)) {}
    std::string Name() override { return recipe_.name; }
    std::shared_ptr<QuartzTypeLib::IFilterInfo> Filter() override;

private:
    std::weak_ptr<GstFilgraph> graph_;
    FilterRecipe recipe_;
};

class FilterInfo final : public QuartzTypeLib::IFilterInfo {
public:
    FilterInfo(std::weak_ptr<GstFilgraph> graph, std::shared_ptr<FilterInstance> filter)
        : graph_(std::move(graph)), filter_(std::move(filter)) {}
    std::string Name() override { return filter_->Name(); }
    std::vector<std::shared_ptr<QuartzTypeLib::IPinInfo>> Pins() override;

    // The filter in its graph, for the property pages.
    const std::shared_ptr<FilterInstance>& Instance() const { return filter_; }
    std::shared_ptr<GstFilgraph> Graph() const { return graph_.lock(); }

private:
    std::weak_ptr<GstFilgraph> graph_;
    std::shared_ptr<FilterInstance> filter_;
};

class PinInfo final : public QuartzTypeLib::IPinInfo {
public:
    PinInfo(std::weak_ptr<GstFilgraph> graph, std::shared_ptr<FilterInstance> filter, GstPad* pad)
        : graph_(std::move(graph)), filter_(std::move(filter)), pad_(pad) {}
    std::string Name() override;
    void ConnectDirect(const std::shared_ptr<QuartzTypeLib::IPinInfo>& other) override;
    void Disconnect() override;

    // The filter the pin belongs to, for the property pages.
    const std::shared_ptr<FilterInstance>& Instance() const { return filter_; }
    std::shared_ptr<GstFilgraph> Graph() const { return graph_.lock(); }
    GstPad* Pad() const { return pad_; }

private:
    std::shared_ptr<GstFilgraph> LiveGraph() const;

    std::weak_ptr<GstFilgraph> graph_;
    std::shared_ptr<FilterInstance> filter_;  // keeps the pad alive
    GstPad* pad_;
};

}  // namespace gstplatform
