// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A camera's bin in a graph: a source element, a capsfilter that fixes the chosen format, and
// the ghost pad "Capture". The format is fixed as the camera's filter is made (the remembered
// one, else the camera's default), so the video size is known before any data flows. GUI thread.

#include <gst/gst.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camera/CameraProfile.h"
#include "platform/gst/cameras/CameraDevices.h"
#include "platform/gst/cameras/CameraDiscovery.h"
#include "platform/gst/cameras/FormatCaps.h"
#include "platform/gst/core/GstPtr.h"

namespace gstplatform {

class CaptureSource {
public:
    virtual ~CaptureSource() = default;

    // The camera's source on the route camera::ChooseRoute chooses: v4l2src of its V4L2 device,
    // or pipewiresrc of its PipeWire node. `discovery` found the camera: it is asked for the
    // camera's PipeWire node when the V4L2 device cannot stream now and PipeWire was not asked
    // yet, and it tells a PipeWire source when its node goes. nullptr when the element cannot be
    // made.
    static std::unique_ptr<CaptureSource> ForCamera(const std::string& cameraName,
                                                    CameraRoutes routes,
                                                    CameraDiscovery* discovery);
    // The built-in live test pattern with a videobalance after it.
    static std::unique_ptr<CaptureSource> TestPattern();

    const std::string& CameraName() const { return cameraName_; }
    // The bin (a new, floating-free reference owned here) and its "Capture" ghost pad.
    GstElement* Bin() const { return bin_.get(); }
    GstPad* CapturePad() const { return capturePad_.get(); }

    // The formats the camera offers, read once (empty when the camera cannot tell).
    const std::vector<VideoFormat>& Formats();
    // The camera reported formats, none of which the program can show (PipeWire names no pixel
    // layout for them, or they are neither raw video nor JPEG).
    bool OffersNoShowableFormat() {
        Formats();
        return offersNoShowableFormat_;
    }
    // The format the camera is fixed to, once linked or chosen.
    const std::optional<VideoFormat>& Format() const { return format_; }
    // Chooses the format the pin negotiates from its next link on. Throws ComError
    // (E_INVALIDARG) for a format the camera does not offer, (VFW_E_NOT_STOPPED) while running.
    void SetFormat(const VideoFormat& format);
    // Called once, as the camera's filter is made: sets the profile's control values and fixes
    // the format camera::ChooseStartFormat chooses.
    void ApplyProfile(const camera::CameraProfile& profile);

    // The element whose GstColorBalance adjusts the picture (v4l2src, or the test camera's
    // videobalance); nullptr when there is none.
    virtual GstElement* ColorBalanceElement() const = 0;
    // The V4L2 device node (also of a V4L2 camera reached through PipeWire), empty for the
    // test camera and other cameras that have none.
    virtual std::string DeviceNode() const { return {}; }

    // GUI thread, as the graph starts to run from stopped: a source whose start can hold up the
    // graph's state change bounds it from here.
    virtual void RunStarting() {}

protected:
    CaptureSource(std::string cameraName, ElementPtr bin);
    // ProbeFormats' formats of the caps the camera reported (noting when it reported some, but
    // none the program can show).
    std::vector<VideoFormat> FormatsOfReported(const GstCaps* caps);
    void SetCaptureTarget(GstPad* target);
    virtual std::vector<VideoFormat> ProbeFormats() = 0;
    virtual void ApplyFormat(const VideoFormat& format) = 0;
    // The format used when none was chosen.
    virtual std::optional<VideoFormat> DefaultFormat();

private:
    std::string cameraName_;
    ElementPtr bin_;
    PadPtr capturePad_;
    std::optional<std::vector<VideoFormat>> formats_;
    std::optional<VideoFormat> format_;
    bool offersNoShowableFormat_ = false;
};

}  // namespace gstplatform
