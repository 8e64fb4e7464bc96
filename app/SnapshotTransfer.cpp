// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/SnapshotTransfer.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include "export/GPP2J.h"
#include "platform/qt/PictureImage.h"

namespace app {

QImage SnapshotImage(const ole::IPictureDisp& picture) {
    return qtplatform::ImageFromPicture(picture);
}

bool CopySnapshotToClipboard(const ole::IPictureDisp& picture) {
    const QImage image = SnapshotImage(picture);
    if (image.isNull()) return false;
    // Qt offers it in every image format it can write (image/png first), converted on request.
    QGuiApplication::clipboard()->setImage(image);
    return true;
}

std::unique_ptr<QMimeData> SnapshotDragData(const std::shared_ptr<ole::IPictureDisp>& picture,
                                            const std::string& path) {
    if (!GPP2J::SharedWriter().JpegSaveFromPicture(picture, kSnapshotJpegQuality, path, 0, 0))
        return nullptr;
    QFile file(QFile::decodeName(QByteArray::fromStdString(path)));
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    auto data = std::make_unique<QMimeData>();
    // A file manager takes the file; a chat window or an editor may take the bytes instead.
    data->setUrls({QUrl::fromLocalFile(file.fileName())});
    data->setData(QStringLiteral("image/jpeg"), file.readAll());
    return data;
}

}  // namespace app
