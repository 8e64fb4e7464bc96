// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commands/AfterPicture.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cstdlib>

#include "commands/SeriesLog.h"

namespace app {
namespace {

// How long the end of a series waits for programs still running.
constexpr int kEndWaitMs = 10000;

// Whether a session bus may be there: a cron job or a system service has none, and looking for
// one would only print the bus library's complaints.
bool SessionBusMayRun() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime && QFile::exists(QString::fromLocal8Bit(runtime) + "/bus");
}

}  // namespace

AfterPicture::AfterPicture(QString program, QString camera, SeriesLog& log)
    : program_(std::move(program)), camera_(std::move(camera)), log_(log) {
    bus_ = SessionBusMayRun() && QDBusConnection::sessionBus().isConnected();
}

AfterPicture::~AfterPicture() {
    QElapsedTimer waited;
    waited.start();
    for (const auto& process : running_) {
        if (process->state() == QProcess::NotRunning) continue;
        if (!process->waitForFinished(
                static_cast<int>(std::max<qint64>(kEndWaitMs - waited.elapsed(), 1)))) {
            log_.Line("--exec " + program_.toStdString() + " still runs at the end; it is ended");
        }
    }
}

void AfterPicture::Written(const std::string& path) {
    const QString file = QString::fromStdString(path);
    if (bus_) {
        QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kSeriesBusPath),
                                                         QString::fromLatin1(kSeriesBusInterface),
                                                         QStringLiteral("PictureWritten"));
        signal << file << camera_;
        QDBusConnection::sessionBus().send(signal);
    }
    if (!program_.isEmpty()) RunProgram(file);
}

void AfterPicture::RunProgram(const QString& path) {
    // Programs that ended are let go here, from the event loop, never inside their own signal.
    running_.erase(std::remove_if(running_.begin(), running_.end(),
                                  [](const auto& p) { return p->state() == QProcess::NotRunning; }),
                   running_.end());
    if (static_cast<int>(running_.size()) >= kMostRunning) {
        log_.Line("--exec skipped for " + path.toStdString() + ": " + std::to_string(kMostRunning) +
                  " runs of it have not ended yet");
        return;
    }
    auto process = std::make_unique<QProcess>();
    QProcess* p = process.get();
    p->setProgram(program_);
    p->setArguments({path});
    p->setStandardInputFile(QProcess::nullDevice());
    // Its output goes to the log's stream; stdout stays the list of pictures.
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    const std::string what = "--exec " + program_.toStdString() + " " + path.toStdString();
    QObject::connect(
        p, &QProcess::finished, p, [this, started, what](int code, QProcess::ExitStatus status) {
            log_.Line(what +
                      (status == QProcess::CrashExit ? std::string(" crashed")
                                                     : " ended with " + std::to_string(code)) +
                      " after " + std::to_string(started->elapsed()) + " ms");
        });
    QObject::connect(p, &QProcess::errorOccurred, p, [this, p, what](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            log_.Line(what + " did not start: " + p->errorString().toStdString());
    });
    p->start();
    running_.push_back(std::move(process));
}

}  // namespace app
