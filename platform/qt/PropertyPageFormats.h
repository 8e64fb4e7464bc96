// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A capture pin's format page: a modal dialog listing the formats the pin offers (size, frame
// rate, raw or MJPEG) with the current one selected. GUI thread.

#include <QString>
#include <QStringList>

class QWidget;

namespace qtplatform {

// Shows the page modally over `owner` (application-modal when null); the list is the dialog's
// child "formats". The chosen row when the user pressed OK with a row selected, else -1.
int ShowFormatPage(QWidget* owner, const QString& title, const QStringList& formats, int current);

}  // namespace qtplatform
