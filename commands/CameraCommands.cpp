// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commands/CameraCommands.h"

#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>

#include "app/FreeName.h"
#include "app/Messages.h"
#include "app/SettingsFile.h"
#include "app/SnapshotQuality.h"
#include "commands/PictureStamp.h"
#include "commands/SeriesRun.h"
#include "commands/StampText.h"
#include "export/GPP2J.h"
#include "platform/helper/Helper.h"
#include "platform/qtcore/ConfigurationFolder.h"
#include "platform/toolkit/Toolkit.h"
#include "session/CameraSession.h"

namespace app {
namespace {

constexpr const char* kOfferedTitle = "capture.jpg";

// The next free name for a snapshot in the save folder (the desktop's Pictures folder).
std::filesystem::path NextFreeTarget() {
    const std::filesystem::path folder = toolkit::CurrentToolkit().PicturesFolder();
    return folder / OfferedFileTitle(folder.string(), kOfferedTitle, ".jpg");
}

// A camera session of the chosen camera, and the snapshots written from it.
class UnseenCamera {
public:
    UnseenCamera(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

    // Each picture gets a stamp of `format` before it is encoded.
    void StampWith(const commands::PictureStamp& stamp, const QString& format) {
        stamp_ = &stamp;
        stampFormat_ = format;
    }

    bool Start(const std::string& name) {
        name_ = name;
        error_ = session_.Start(name);
        if (error_ == session::CameraSession::kStarted) return true;
        // The graph's first filter is the camera: not found means no camera of that name.
        if (error_ == 1) {
            err_ << "stillframe: no such camera: \"" << name << "\" (see --list)\n";
            return false;
        }
        ReportFailure("the camera \"" + name + "\" did not start");
        return false;
    }

    bool SnapTo(const std::filesystem::path& target) {
        session_.WaitForSettledPicture();
        // No window shows the picture: the newest frame is taken as the camera goes on.
        const std::shared_ptr<ole::IPictureDisp> picture =
            session_.Snap(error_, session::CameraSession::Freeze::None);
        if (!picture) {
            ReportFailure("no snapshot of \"" + name_ + "\"");
            return false;
        }
        // The stamp and the file's EXIF time tell the same second.
        const GPP2J::PictureFacts facts{name_, std::chrono::system_clock::now()};
        if (stamp_) {
            std::string problem;
            if (!stamp_->Draw(*picture, commands::StampText(stampFormat_, name_, facts.taken),
                              problem)) {
                err_ << "stillframe: " << target.string() << " was not written: " << problem
                     << '\n';
                return false;
            }
        }
        if (!GPP2J::SharedWriter().JpegSaveFromPicture(picture, kSnapshotJpegQuality,
                                                       target.string(), 0, 0, facts)) {
            err_ << "stillframe: " << target.string() << " could not be written\n";
            return false;
        }
        out_ << target.string() << std::endl;
        return true;
    }

private:
    // One line: what failed, the preview's error code and the cause in plain words.
    void ReportFailure(const std::string& what) {
        err_ << "stillframe: " << what << " (error " << error_ << ")";
        const std::string cause = messages::FailureCauseInPlainWords(session_.Failure());
        if (!cause.empty()) err_ << ": " << cause;
        err_ << '\n';
    }

    std::ostream& out_;
    std::ostream& err_;
    std::string name_;
    std::int16_t error_ = 0;
    const commands::PictureStamp* stamp_ = nullptr;
    QString stampFormat_;
    session::CameraSession session_;
};

// A series as the command line asks for it.
SeriesPlan PlanOf(const CommandLine& line, const std::string& camera) {
    SeriesPlan plan;
    plan.camera = camera;
    plan.rules.interval = std::llround(*line.everySeconds * 1000.0);
    plan.rules.window = line.between;
    plan.rules.lasting = line.forMillis;
    plan.count = line.count;
    plan.folder = line.into.isEmpty()
                      ? std::filesystem::path(toolkit::CurrentToolkit().PicturesFolder())
                      : std::filesystem::absolute(line.into.toStdString());
    plan.pattern = line.name.toStdString();
    plan.exec = line.exec.toStdString();
    plan.retention.keep = line.keep;
    plan.retention.keepFor = line.keepForMillis;
    if (line.minFree) {
        plan.retention.minFree = *line.minFree;
        plan.minFreeGiven = true;
    }
    return plan;
}

}  // namespace

std::filesystem::path SettingsFileForCommands() {
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error) / kSettingsFileName;
    if (!error && std::filesystem::exists(here, error)) return here;
    return qtplatform::ConfigurationFolder() / kSettingsFileName;
}

std::optional<std::string> RememberedCamera(const std::filesystem::path& settingsFile,
                                            std::string& problem) {
    std::ifstream file(settingsFile, std::ios::binary);
    if (!file) {
        problem = "no camera is remembered: " + settingsFile.string() + " cannot be read";
        return std::nullopt;
    }
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    const SettingsContent content = ParseSettings(bytes);
    const std::int16_t index = content.currentCamera.value_or(-1);
    if (index >= 0 && static_cast<std::size_t>(index) < content.names.size()) {
        return content.names[static_cast<std::size_t>(index)];
    }
    problem = "no camera is remembered as running in " + settingsFile.string();
    if (!content.problem.empty()) problem += " (" + content.problem + ")";
    return std::nullopt;
}

int PrintCameraList(std::ostream& out) {
    const auto collection =
        Helper::CreateDeviceEnumerator()->EnumerateCategory(Helper::kVideoInputDeviceCategory);
    if (collection)
        for (const auto& item : collection->Items())
            if (item) out << item->DeviceName() << '\n';
    out.flush();
    return kCommandDone;
}

int SnapWithoutWindow(const CommandLine& line, std::ostream& out, std::ostream& err,
                      AfterSnap after, const commands::PictureStamp* stamp) {
    std::string name = line.camera.toStdString();
    if (name.empty()) {
        std::string problem;
        const std::optional<std::string> remembered =
            RememberedCamera(SettingsFileForCommands(), problem);
        if (!remembered) {
            err << "stillframe: " << problem << "; name one with --camera (see --list)\n";
            return kCommandFailed;
        }
        name = *remembered;
    }
    if (line.everySeconds) {
        SeriesPlan plan = PlanOf(line, name);
        if (stamp && line.stampFormat)
            plan.stamp = [stamp, format = *line.stampFormat, name](
                             ole::IPictureDisp& picture, std::chrono::system_clock::time_point taken) {
                std::string problem;
                return stamp->Draw(picture, commands::StampText(format, name, taken), problem);
            };
        return RunSeries(std::move(plan), out, err);
    }
    auto camera = std::make_unique<UnseenCamera>(out, err);
    if (stamp && line.stampFormat) camera->StampWith(*stamp, *line.stampFormat);
    if (!camera->Start(name)) return kCommandFailed;
    const std::filesystem::path target =
        line.file.isEmpty() ? NextFreeTarget() : std::filesystem::absolute(line.file.toStdString());
    const int status = camera->SnapTo(target) ? kCommandDone : kCommandFailed;
    // The file is whole on disk by now. A process that ends next leaves the camera to the
    // kernel, which closes its device as the process goes: stopping the graph first only makes
    // a script wait for it.
    if (after == AfterSnap::ProcessEnds) camera.release();
    return status;
}

}  // namespace app
