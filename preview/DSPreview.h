// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The preview control: shows the live picture of one camera. StartCamera builds the capture graph
// for a camera name, embeds the renderer's video window in this widget, sizes both to the
// camera's aspect ratio and runs the graph; StopCamera discards it. At most one graph exists at a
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

#include "camera/FailureCauses.h"
#include "camera/SettledPicture.h"
#include "platform/ole/Ole.h"
#include "platform/quartz/QuartzTypeLib.h"
#include "platform/toolkit/PropertyBag.h"
#include "preview/NoPictureWatchdog.h"

class QFrame;
// Tests' own access to the control's limits; defined in tests only.
class DSPreviewTesting;

class DSPreview : public QWidget {
    Q_OBJECT

public:
    // Error codes held in `Error`.
    static constexpr std::int16_t kNoGraph = 200;
    static constexpr std::int16_t kPauseFailed = 300;
    static constexpr std::int16_t kResumeFailed = 400;
    static constexpr std::int16_t kGraphExists = 500;
    static constexpr std::int16_t kNoPicture = 600;
    static constexpr std::int16_t kStartFailed = 700;
    static constexpr std::int16_t kGraphFailed = 800;

    // OLE colours: the system colour for button faces, and for window frames.
    static constexpr std::uint32_t kButtonFaceColor = 0x8000000F;
    static constexpr std::uint32_t kWindowFrameColor = 0x80000006;

    // Default size of a new control, in twips.
    static constexpr int kDefaultWidthTwips = 4800;
    static constexpr int kDefaultHeightTwips = 3600;

    // How long a wait for a graph state may last before it counts as failed.
    static constexpr std::chrono::milliseconds kStateWaitLimit{10000};
    // How long StartCamera waits, from the graph's run, for the camera's first frame or its
    // failure. A camera that is slower counts as started; the graph reports it later if it never
    // sends a picture. A camera whose start cannot complete (a PipeWire stream that nothing
    // links) fails within it.
    static constexpr std::chrono::milliseconds kStartWaitLimit = camera::kStartWait;
    // How long a running graph may go without a frame before it counts as failed (GraphError
    // with the cause NoPicture).
    static constexpr std::chrono::milliseconds kNoPictureLimit{10000};
    // How long Snap waits for the picture to settle after a start or a control change; then it
    // takes the newest frame as it is, as the graph's settle watch gives up then too.
    static constexpr std::chrono::milliseconds kSettleWaitLimit = camera::SettleRule{}.limit;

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
    const QuartzTypeLib::GraphFailure& Failure() const { return failure_; }

    // True while a graph exists (MediaControl is set).
    bool HasGraph() const { return MediaControl != nullptr; }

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

    std::int16_t BuildGraph(const std::shared_ptr<QuartzTypeLib::IMediaControl>& graph,
                            const std::string& filterDescription,
                            const std::string& connectionDescription);
    void SetAspectRatio(double ratio);

    // Polls GetState(pollMs) until the graph reports `state`. False when the graph reports
    // E_FAIL or the state is not reached within the wait limit; other failures are thrown.
    bool WaitForState(std::int32_t state, std::int32_t pollMs);
    // After Run: waits for the first frame until `deadline`; throws ComError(E_FAIL) when the
    // run failed.
    void WaitForFirstPicture(const std::string& cameraName,
                             std::chrono::steady_clock::time_point deadline);
    // Before a snapshot: waits until the graph says its picture has settled, at most the settle
    // wait limit.
    void WaitForSettledPicture();
    void WatchGraphErrors();
    void OnGraphFailure(const QuartzTypeLib::GraphFailure& failure);
    // Keeps the video's last picture on the control once the video window is gone.
    void FreezeLastPicture();
    void StopWatchingGraphErrors();
    // Empties the four object fields and gives the control its idle look again.
    void ReleaseGraph();
    void AbandonStart(const std::shared_ptr<QuartzTypeLib::IMediaControl>& graph,
                      const std::string& cameraName, const std::exception& failure);
    void SetHeightTwips(float height);
    void ApplyGeometry();
    void ApplyBackColor();

    std::shared_ptr<QuartzTypeLib::IMediaControl> MediaControl;
    std::shared_ptr<QuartzTypeLib::IFilterInfo> CaptureFilter_;
    std::shared_ptr<QuartzTypeLib::IBasicVideo2> BasicVideo;
    std::shared_ptr<QuartzTypeLib::IVideoWindow> VideoWindow;
    float designHeight_ = kDefaultHeightTwips;
    double aspectRatio_ = 0;
    std::int32_t borderStyle_ = 1;
    std::uint32_t backColor_ = kButtonFaceColor;
    float widthTwips_ = kDefaultWidthTwips;
    float heightTwips_ = kDefaultHeightTwips;
    QFrame* shpBorder = nullptr;
    std::chrono::milliseconds stateWaitLimit_ = kStateWaitLimit;
    std::chrono::milliseconds startWaitLimit_ = kStartWaitLimit;
    std::chrono::milliseconds noPictureLimit_ = kNoPictureLimit;
    std::chrono::milliseconds settleWaitLimit_ = kSettleWaitLimit;
    std::shared_ptr<QuartzTypeLib::IGraphEvents> graphEvents_;
    preview::NoPictureWatchdog noPictureWatchdog_;
    QuartzTypeLib::GraphFailure failure_;
    // The current graph's failure was reported: what follows is its echo.
    bool graphFailureReported_ = false;
    QPixmap frozenPicture_;
    QRect frozenAt_;
};
