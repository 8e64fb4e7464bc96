// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The snapshot copied (Ctrl+C, the pane's Copy), saved again (the pane's Save As...) or dragged
// out of its pane, always the full-size picture the pane was drawn from.
#include <QAction>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QPixmap>
#include <QTemporaryDir>
#include <filesystem>

#include "app/Form1.h"
#include "app/Messages.h"
#include "app/SnapshotPane.h"
#include "app/SnapshotTransfer.h"
#include "export/GPP2J.h"
#include "platform/toolkit/EventGuard.h"

void Form1::ConnectSnapshotTransfer() {
    // Ctrl+C anywhere in the window, as in other picture programs; the buttons take no text.
    auto* copy = new QAction(tr("Copy"), this);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WindowShortcut);
    addAction(copy);
    connect(copy, &QAction::triggered, this,
            [this] { toolkit::GuardHandler([this] { CopySnapshot(); }); });
    connect(picSnapshot, &SnapshotPane::CopyRequested, this,
            [this] { toolkit::GuardHandler([this] { CopySnapshot(); }); });
    connect(picSnapshot, &SnapshotPane::SaveAsRequested, this,
            [this] { toolkit::GuardHandler([this] { SaveSnapshotAs(); }); });
    connect(picSnapshot, &SnapshotPane::DragRequested, this,
            [this] { toolkit::GuardHandler([this] { DragSnapshot(); }); });
}

void Form1::CopySnapshot() {
    // With no snapshot taken there is nothing to copy, and the clipboard keeps what it holds.
    if (const auto& picture = picSnapshot->SourcePicture()) app::CopySnapshotToClipboard(*picture);
}

void Form1::SaveSnapshotAs() {
    const auto picture = picSnapshot->SourcePicture();
    if (!picture) return;
    const std::string target = AskSaveTarget();
    if (target.empty()) return;
    setCursor(Qt::WaitCursor);
    const bool written =
        GPP2J::SharedWriter().JpegSaveFromPicture(picture, app::kSnapshotJpegQuality, target, 0, 0);
    unsetCursor();
    if (!written) ShowMessage(app::messages::JpegNotWritten(target), false);
}

void Form1::DragSnapshot() {
    const auto& picture = picSnapshot->SourcePicture();
    if (!picture) return;
    // The program a file is dropped on may read it after the drop has ended, so the folder is
    // kept until this program ends.
    static QTemporaryDir dragFolder;
    if (!dragFolder.isValid()) return;
    // Named as Snap+Save would name it, without the counting up: the folder is the program's.
    const std::string name =
        std::filesystem::path(SaveFileTitle()).replace_extension(".jpg").string();
    const std::string path =
        QFile::encodeName(dragFolder.filePath(QString::fromStdString(name))).toStdString();
    std::unique_ptr<QMimeData> data = app::SnapshotDragData(picture, path);
    if (!data) {
        ShowMessage(app::messages::JpegNotWritten(path), false);
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(data.release());
    drag->setPixmap(QPixmap::fromImage(picSnapshot->Canvas().scaledToWidth(
        picSnapshot->Canvas().width() / 3, Qt::SmoothTransformation)));
    drag->exec(Qt::CopyAction);
}
