// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <utility>

#include "platform/quartz/QuartzTypeLib.h"

namespace QuartzTypeLib {

namespace {
FilgraphFactory& Installed() {
    static FilgraphFactory factory;
    return factory;
}
}  // namespace

void InstallFilgraphFactory(FilgraphFactory factory) { Installed() = std::move(factory); }

std::shared_ptr<IMediaControl> CreateFilgraphManager() {
    if (!Installed()) throw ComError(E_FAIL, "QuartzTypeLib", "No capture-graph backend installed");
    auto manager = Installed()();
    if (!manager) throw ComError(E_OUTOFMEMORY, "QuartzTypeLib", "The graph manager could not be created");
    return manager;
}

}  // namespace QuartzTypeLib
