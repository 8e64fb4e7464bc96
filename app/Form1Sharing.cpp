// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's camera shared over HTTP at `stillframe --serve`'s request, and shown as shared.
#include <QLabel>

#include "app/Form1.h"
#include "platform/toolkit/Logging.h"
#include "platform/toolkit/Toolkit.h"
#include "preview/DSPreview.h"
#include "serve/ServeOptions.h"
#include "serve/SharedSession.h"

namespace {

constexpr logging::Logger kLog{logging::Area::Ui, "serve"};

}  // namespace

app::BusServing Form1::ServeForCommand(const QStringList& request) {
    const QString address = request.value(0);
    if (address == QLatin1String("off")) {
        if (!sharing_) return {false, tr("The window does not share its camera.")};
        sharing_.reset();
        ShowSharing();
        return {true, QStringLiteral("stopped")};
    }
    if (sharing_)
        return {false, tr("The window shares its camera already, at %1; stop that first with "
                          "--serve off.")
                           .arg(QString::fromStdString(sharing_->Url()))};
    std::string problem;
    std::optional<serve::ServerOptions> options = serve::PrepareServerOptions(
        {address.toStdString(), request.value(1).toStdString(), request.value(2).toStdString(),
         request.value(3).toStdString()},
        problem);
    if (!options) return {false, QString::fromStdString(problem)};
    auto sharing = std::make_unique<serve::SharedSession>(
        dspPreview->Session(), [](const std::string& line) { kLog.Warning("%s", line.c_str()); });
    if (sharing->Start(std::move(*options), problem) != serve::HttpServer::StartResult::Started)
        return {false, QString::fromStdString(problem)};
    sharing_ = std::move(sharing);
    ShowSharing();
    return {true, QString::fromStdString(sharing_->Url())};
}

void Form1::ShowSharing() {
    // A camera shared with other programs must never be so without the person in front of it
    // seeing it: the title bar and the label over the preview say it, and where.
    const QString title = QString::fromLatin1(toolkit::kApplicationTitle);
    if (!sharing_) {
        setWindowTitle(title);
        Label1->setText(tr("Preview"));
        Label1->setToolTip({});
        return;
    }
    const QString url = QString::fromStdString(sharing_->Url());
    setWindowTitle(tr("%1 - camera shared at %2").arg(title, url));
    Label1->setText(tr("Preview (shared)"));
    Label1->setToolTip(tr("The camera's picture is shared at %1").arg(url));
}
