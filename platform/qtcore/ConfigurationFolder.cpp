// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qtcore/ConfigurationFolder.h"

#include <QFile>
#include <QStandardPaths>

namespace qtplatform {

// Appends `stillframe` to Qt's generic configuration location, with the folder's name first turned
// into the file system's own encoding; it only builds the path and creates nothing.
std::filesystem::path ConfigurationFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return std::filesystem::path(QFile::encodeName(folder).toStdString()) / "stillframe";
}

}  // namespace qtplatform
