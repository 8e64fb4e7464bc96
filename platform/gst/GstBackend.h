// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Makes GStreamer the capture-graph backend and the helper component of the program.

#include <memory>
#include <string>
#include <vector>

#include "camera/CameraProfile.h"
#include "platform/helper/PropertyPageDialogs.h"
#include "platform/toolkit/RendererWindow.h"

namespace gstplatform {

// What the backend is given when it is installed, in one place: the program passes the defaults,
// a test fixture its own.
struct GstBackendOptions {
    // Cameras start with their profiles from here, and the property pages remember choices
    // here: the program gives the user's profile file, a test fixture its own. Null: profiles
    // are kept in memory and last only for the run.
    std::shared_ptr<camera::ProfileStore> profiles;
    // The dialogs the property pages show (the program passes Qt's); null: the helper component
    // offers no property pages.
    std::shared_ptr<Helper::PropertyPageDialogs> pageDialogs;
    // Makes the video renderer's windows (the program passes the Qt one); without it a graph's
    // video window keeps its settings and shows nothing.
    toolkit::RendererWindowFactory rendererWindows;
};

class CameraDiscovery;

// The GStreamer backend: made, it initialises GStreamer, makes the camera discovery and installs
// the filter-graph factory and the helper factory, whose graphs and device enumerations find
// cameras through it. Ended, it uninstalls both factories (when they are still its own) and ends
// the discovery: no thread of it is left. Graphs and enumerations made before keep working, with
// cameras no longer followed. GUI thread.
class GstBackend {
public:
    explicit GstBackend(GstBackendOptions options = {});
    ~GstBackend();
    GstBackend(const GstBackend&) = delete;
    GstBackend& operator=(const GstBackend&) = delete;

    CameraDiscovery& Cameras() const { return *discovery_; }

private:
    std::shared_ptr<CameraDiscovery> discovery_;
};

// The program's backend: a GstBackend kept until UninstallGstBackend (or the next install, which
// ends the one before, or the end of the program).
void InstallGstBackend(GstBackendOptions options = {});
void UninstallGstBackend();

// Elements the graph needs that are missing, each as "element (Debian package)", e.g.
// "jpegdec (gstreamer1.0-plugins-good)". Empty when everything is installed.
std::vector<std::string> MissingElements();

}  // namespace gstplatform
