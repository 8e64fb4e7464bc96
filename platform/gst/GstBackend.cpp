// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/GstBackend.h"

#include <cstdlib>
#include <utility>

#include "camera/MemoryProfileStore.h"
#include "platform/gst/cameras/CameraDiscovery.h"
#include "platform/gst/cameras/GstDeviceEnumerator.h"
#include "platform/gst/controls/GstPropertyPages.h"
#include "platform/gst/core/GstInit.h"
#include "platform/gst/graph/GstFilgraph.h"
#include "platform/helper/Helper.h"

namespace gstplatform {

namespace {

struct NeededElement {
    const char* element;
    const char* package;
};

// Every element a graph can use, with the Debian package that installs it.
constexpr NeededElement kNeededElements[] = {
    {"videotestsrc", "gstreamer1.0-plugins-base"}, {"identity", "libgstreamer1.0-0"},
    {"videobalance", "gstreamer1.0-plugins-base"}, {"appsink", "gstreamer1.0-plugins-base"},
    {"decodebin", "gstreamer1.0-plugins-base"},    {"v4l2src", "gstreamer1.0-plugins-good"},
    {"jpegdec", "gstreamer1.0-plugins-good"},      {"jpegenc", "gstreamer1.0-plugins-good"},
    {"pipewiresrc", "gstreamer1.0-pipewire"},
};

// The backend whose factories are installed; GUI thread.
const GstBackend* installed = nullptr;

// The program's backend. A plain pointer, ended by an exit handler registered after the
// factories it installs were first made: handlers and static objects end in the reverse order
// of their making, so it ends while the factories it uninstalls are still there.
GstBackend* programBackend = nullptr;

}  // namespace

GstBackend::GstBackend(GstBackendOptions options) {
    std::shared_ptr<camera::ProfileStore> profiles =
        options.profiles ? std::move(options.profiles)
                         : std::make_shared<camera::MemoryProfileStore>();
    EnsureGstInitialized();
    discovery_ = std::make_shared<CameraDiscovery>();
    QuartzTypeLib::InstallFilgraphFactory(
        [discovery = discovery_, profiles, windows = options.rendererWindows] {
            return GstFilgraph::Create(discovery, profiles, windows);
        });
    Helper::HelperFactory factory;
    factory.createDeviceEnumerator = [discovery = discovery_] {
        return std::make_shared<GstDeviceEnumerator>(discovery);
    };
    if (auto dialogs = options.pageDialogs) {
        factory.createPinPropertyPage = [profiles, dialogs] {
            return std::make_shared<GstPinPropertyPage>(profiles, dialogs);
        };
        factory.createFilterPropertyPage = [profiles, dialogs] {
            return std::make_shared<GstFilterPropertyPage>(profiles, dialogs);
        };
    }
    Helper::InstallHelperFactory(std::move(factory));
    installed = this;
}

GstBackend::~GstBackend() {
    if (installed == this) {
        QuartzTypeLib::InstallFilgraphFactory({});
        Helper::InstallHelperFactory({});
        installed = nullptr;
    }
    discovery_->End();
}

void InstallGstBackend(GstBackendOptions options) {
    // The one before is ended first: two backends would follow the same cameras twice.
    UninstallGstBackend();
    programBackend = new GstBackend(std::move(options));
    static const bool endsAtExit = std::atexit(UninstallGstBackend) == 0;
    (void)endsAtExit;
}

void UninstallGstBackend() {
    delete std::exchange(programBackend, nullptr);
}

std::vector<std::string> MissingElements() {
    std::vector<std::string> missing;
    for (const NeededElement& needed : kNeededElements)
        if (!HasElement(needed.element))
            missing.push_back(std::string(needed.element) + " (" + needed.package + ")");
    return missing;
}

}  // namespace gstplatform
