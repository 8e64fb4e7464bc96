// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/CloseKey.h"

#include <QShortcut>
#include <QWidget>

namespace app {

void AddCloseKey(QWidget* window) {
    // The window is the shortcut's parent and deletes it with itself.
    auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), window);
    shortcut->setContext(Qt::WindowShortcut);
    // close() sends a close event, so Form1 still runs Form_Unload and stops its camera.
    QObject::connect(shortcut, &QShortcut::activated, window, &QWidget::close);
}

}  // namespace app
