// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/toolkit/PicturesFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace toolkit {

std::string DesktopPicturesFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // A symbolic link to a folder passes isDir; a plain file at that path gives the home folder.
    const QString folder =
        !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
    // encodeName gives the bytes that file system calls take; cleanPath keeps the slash only for
    // the root.
    return QFile::encodeName(QDir::cleanPath(folder)).toStdString();
}

}  // namespace toolkit
