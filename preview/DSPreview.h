// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The preview control: shows the live picture of one camera. It is the pane over a camera
// session (session::CameraSession), which builds, runs, watches and snaps the graph: StartCamera
// starts the session, embeds the renderer's video window in this widget and sizes both to the
// camera's aspect ratio; StopCamera stops it. At most one graph exists at a
// time. Events are raised synchronously on the GUI thread; sizes are kept in twips (the
// container's units) and the widget is placed in pixels through the toolkit's scale. A window
// toolkit must be installed before the control is created.

#include <QPixmap>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/ole/Ole.h"
#include "platform/quartz/QuartzTypeLib.h"
#include "platform/toolkit/PropertyBag.h"
#include "session/CameraSession.h"

class QFrame;
// Tests' own access to the control's limits; defined in tests only.
class DSPreviewTesting;

class DSPreview : public QWidget {
    Q_OBJECT

public:
    // Error codes held in `Error`.
    static constexpr std::int16_t kNoGraph = session::CameraSession::kNoGraph;
    static constexpr std::int16_t kPauseFailed = session::CameraSession::kPauseFailed;
    static constexpr std::int16_t kResumeFailed = session::CameraSession::kResumeFailed;
    static constexpr std::int16_t kGraphExists = session::CameraSession::kGraphExists;
    static constexpr std::int16_t kNoPicture = session::CameraSession::kNoPicture;
    static constexpr std::int16_t kStartFailed = session::CameraSession::kStartFailed;
    static constexpr std::int16_t kGraphFailed = session::CameraSession::kGraphFailed;

    // OLE colours: the system colour for button faces, and for window frames.
    static constexpr std::uint32_t kButtonFaceColor = 0x8000000F;
    static constexpr std::uint32_t kWindowFrameColor = 0x80000006;

    // Default size of a new control, in twips.
    static constexpr int kDefaultWidthTwips = 4800;
    static constexpr int kDefaultHeightTwips = 3600;

    // The session's waits (session::SessionLimits): for a graph state, for the first frame
    // from the run, without a frame before the graph counts as failed (GraphError with the cause
    // NoPicture), and for a settled picture before Snap takes the newest frame as it is.
    static constexpr std::chrono::milliseconds kStateWaitLimit = session::SessionLimits{}.stateWait;
    static constexpr std::chrono::milliseconds kStartWaitLimit = session::SessionLimits{}.startWait;
    static constexpr std::chrono::milliseconds kNoPictureLimit = session::SessionLimits{}.noPicture;
    static constexpr std::chrono::milliseconds kSettleWaitLimit =
        session::SessionLimits{}.settleWait;

    explicit DSPreview(QWidget* parent = nullptr);
    ~DSPreview() override;  // calls StopCamera

    // Last error code; 0 at creation.
    std::int16_t Error = 0;

    double AspectRatio() const;
    std::uint32_t BackColor() const;
    void SetBackColor(std::uint32_t oleColor);
    std::int32_t BorderStyle() const;
    // Raises toolkit::PlatformError 5 with source "DSPreview" for a value outside 0..1.
    void SetBorderStyle(std::int32_t value);
    std::shared_ptr<QuartzTypeLib::IFilterInfo> CaptureFilter() const;
    // 0 with no graph, else the graph's state (GetState with a 0 ms time-out).
    std::int32_t State();

    // Pause or run the graph and wait (bounded) for the new state; false with `Error` set to
    // kNoGraph, kPauseFailed or kResumeFailed. A successful pause leaves `Error` as it was.
    bool PauseCamera();
    bool ResumeCamera();
    // The current frame as a picture, or nullptr with `Error` set. Right after a start or a
    // control change it first waits (at most kSettleWaitLimit, letting events other than user
    // input through) for the picture to settle; a settled picture is taken at once.
    std::shared_ptr<ole::IPictureDisp> Snap();
    // Builds, embeds and runs the graph of the named camera, then waits (at most
    // kStartWaitLimit) until its first frame arrives or it fails; true when it runs. False with
    // `Error` set: kGraphExists, 1..4 / 101..103 (a filter or pin not found), or kStartFailed when
    // the camera failed to start (busy, gone, ...), the platform or an event handler failed (the
    // graph is then discarded and the failure logged; Failure() says why). Raises ShowPinProps
    // during the build and AspectChanged once the size is known.
    bool StartCamera(const std::string& cameraName);
    // Stops and discards the graph and restores DesignHeight; nothing when there is none. A graph
    // that fails to stop is discarded all the same.
    void StopCamera();

    // Why the last start failed with kStartFailed, or the graph failed with kGraphFailed.
    const QuartzTypeLib::GraphFailure& Failure() const { return session_.Failure(); }

    // True while a graph exists (MediaControl is set).
    bool HasGraph() const { return session_.Running(); }

    // The camera session the pane shows.
    session::CameraSession& Session() { return session_; }

    // Lifecycle of the control on its form: a new instance placed on a form, reading and
    // writing the form's saved properties.
    void InitProperties();
    void ReadProperties(const toolkit::PropertyBag& bag);
    void WriteProperties(toolkit::PropertyBag& bag) const;

    // The control's size in the container's units (twips), single precision as the form keeps it.
    float HeightTwips() const { return heightTwips_; }
    float WidthTwips() const { return widthTwips_; }
    void SetSizeTwips(float width, float height);
    float DesignHeight() const { return designHeight_; }

signals:
    void AspectChanged(double AspectRatio);
    void ShowPinProps(std::shared_ptr<QuartzTypeLib::IPinInfo> CapturePin);
    // The graph failed after it started (camera unplugged, stuck, format refused, any error the
    // graph posts, no picture for kNoPictureLimit while it runs): `code` is kGraphFailed;
    // `reason` is one line for the log and Failure() holds the cause. Raised from the event loop,
    // once per run, while that graph is the current one; the graph is left as it is (StopCamera
    // discards it) and its last picture stays shown.
    void GraphError(int code, const QString& reason);
    // A persisted property changed ("BackColor" or "BorderStyle").
    void PropertyChanged(const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class DSPreviewTesting;

    void SetAspectRatio(double ratio);
    // Embeds the session's video window in the control, sized to the camera's aspect ratio.
    void EmbedVideoWindow();
    // Gives the video window back before the session releases its graph.
    void ReleaseVideoWindow();
    // Before a snapshot: waits until the session says its picture has settled, at most the
    // settle wait limit, with the event loop running for everything but user input.
    void WaitForSettledPicture();
    void OnGraphFailure(const QuartzTypeLib::GraphFailure& failure);
    // Keeps the video's last picture on the control once the video window is gone.
    void FreezeLastPicture();
    // Gives the control its idle look again once the graph is gone.
    void ShowIdle();
    void SetHeightTwips(float height);
    void ApplyGeometry();
    void ApplyBackColor();

    session::CameraSession session_;
    std::shared_ptr<QuartzTypeLib::IVideoWindow> VideoWindow;
    float designHeight_ = kDefaultHeightTwips;
    double aspectRatio_ = 0;
    std::int32_t borderStyle_ = 1;
    std::uint32_t backColor_ = kButtonFaceColor;
    float widthTwips_ = kDefaultWidthTwips;
    float heightTwips_ = kDefaultHeightTwips;
    QFrame* shpBorder = nullptr;
    QPixmap frozenPicture_;
    QRect frozenAt_;
};
