// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <utility>

#include "platform/quartz/QuartzTypeLib.h"

namespace QuartzTypeLib {

namespace {
// Holds the single factory that makes graph managers, and supplies the default search for filters
// by name. InstallFilgraphFactory fills the slot that CreateFilgraphManager later calls, so a
// backend must be installed first; creation throws ComError until then.
FilgraphFactory& Installed() {
    // Never destroyed: a backend may uninstall itself as static objects end.
    static FilgraphFactory* const factory = new FilgraphFactory;
    return *factory;
}
}  // namespace

std::vector<std::shared_ptr<IRegFilterInfo>> IMediaControl::RegFiltersNamed(
    const std::function<bool(const std::string& name)>& named) {
    std::vector<std::shared_ptr<IRegFilterInfo>> found = RegFilterCollection();
    // Null entries go before `named` is asked, so the `filter->Name()` call never meets one.
    std::erase_if(found, [&](const auto& filter) { return !filter || !named(filter->Name()); });
    return found;
}

void InstallFilgraphFactory(FilgraphFactory factory) {
    Installed() = std::move(factory);
}

std::shared_ptr<IMediaControl> CreateFilgraphManager() {
    if (!Installed()) throw ComError(E_FAIL, "QuartzTypeLib", "No capture-graph backend installed");
    auto manager = Installed()();
    // A factory may return null to signal failure; callers get an exception instead, never a null
    // manager.
    if (!manager)
        throw ComError(E_OUTOFMEMORY, "QuartzTypeLib", "The graph manager could not be created");
    return manager;
}

}  // namespace QuartzTypeLib
