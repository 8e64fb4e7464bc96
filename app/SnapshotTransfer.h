// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The snapshot leaving the window: on the clipboard as an image (what image editors and chat
// windows paste), and as a JPEG file for a drag into a file manager or a chat window, written
// by the same JPEG writer and at the same quality as Snap+Save. GUI thread only.

#include <QImage>
#include <memory>
#include <string>

#include "app/SnapshotQuality.h"
#include "platform/ole/Ole.h"

class QMimeData;

namespace app {

// The picture at its full size, a copy; a null image when it holds no drawable bitmap.
QImage SnapshotImage(const ole::IPictureDisp& picture);

// Puts the picture on the clipboard as an image. False, leaving the clipboard as it was, when
// the picture holds no drawable bitmap.
bool CopySnapshotToClipboard(const ole::IPictureDisp& picture);

// Writes the picture to `path` as a JPEG and returns what a drag of it carries: the file's URL
// and the JPEG's bytes as image/jpeg. Null when the file could not be written.
std::unique_ptr<QMimeData> SnapshotDragData(const std::shared_ptr<ole::IPictureDisp>& picture,
                                            const std::string& path);

}  // namespace app
