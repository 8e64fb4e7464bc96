// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/QtToolkit.h"

#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>
#include <cstdio>

#include "platform/toolkit/Logging.h"
#include "platform/toolkit/PicturesFolder.h"

namespace qtplatform {

namespace {
constexpr double kTwipsPerInch = 1440.0;

double LogicalDpi(bool horizontal) {
    QScreen* screen = QGuiApplication::primaryScreen();
    double dpi = screen
                     ? (horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY())
                     : 96.0;
    return dpi > 0 ? dpi : 96.0;
}
}  // namespace

void QtToolkit::MessageBox(const std::string& text, toolkit::MessageIcon icon) {
    // What the user was told stays readable in the terminal after the box is closed.
    logging::Logger(logging::Area::Ui, "message").Info("%s", text.c_str());
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(toolkit::kApplicationTitle);
    // Messages keep CR LF line ends; Qt lays out plain text by LF alone.
    const QString plain =
        QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box.setText(plain);
    box.setTextFormat(Qt::PlainText);
    // A screen reader announces the alert by its name and reads its description, as it reads
    // the text of a dialog that opens on its own.
    box.setAccessibleName(QString::fromLatin1(toolkit::kApplicationTitle));
    box.setAccessibleDescription(plain);
    switch (icon) {
        case toolkit::MessageIcon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case toolkit::MessageIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case toolkit::MessageIcon::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

double QtToolkit::TwipsPerPixelX() {
    return kTwipsPerInch / LogicalDpi(true);
}
double QtToolkit::TwipsPerPixelY() {
    return kTwipsPerInch / LogicalDpi(false);
}

std::string QtToolkit::PicturesFolder() {
    return toolkit::DesktopPicturesFolder();
}

void QtToolkit::EndProgram(int exitCode) {
    // The failure has been shown; unwinding further through Qt's event loop is not possible.
    std::fflush(nullptr);
    ::_exit(exitCode);
}

}  // namespace qtplatform
