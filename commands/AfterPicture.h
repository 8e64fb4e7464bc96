// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What follows each picture of a series, so an uploader or a notifier can follow without
// polling the folder: `--exec PROGRAM` runs PROGRAM with the file's path as its one argument
// (no shell; its standard input empty, its output on the series' stderr), its exit status and
// run time logged; a slow one never delays a shot, and at most kMostRunning run at once (a
// picture that finds them all busy is logged and not handed on). And a D-Bus signal on the
// session bus, when there is one: PictureWritten(path, camera) from kSeriesBusPath, interface
// kSeriesBusInterface. The GUI thread, with a Qt event loop.

#include <QObject>
#include <QString>
#include <memory>
#include <string>
#include <vector>

class QProcess;

namespace app {

class SeriesLog;

inline constexpr char kSeriesBusPath[] = "/io/github/stillframe/Series";
inline constexpr char kSeriesBusInterface[] = "io.github.stillframe.Series";

class AfterPicture {
public:
    static constexpr int kMostRunning = 4;

    // `program` empty: no program is run.
    AfterPicture(QString program, QString camera, SeriesLog& log);
    ~AfterPicture();  // waits a little for programs still running, then ends them

    void Written(const std::string& path);

private:
    void RunProgram(const QString& path);

    QString program_;
    QString camera_;
    SeriesLog& log_;
    bool bus_ = false;
    std::vector<std::unique_ptr<QProcess>> running_;
};

}  // namespace app
