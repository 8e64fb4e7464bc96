// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commands/StampText.h"

#include <ctime>
#include <vector>

namespace commands {
namespace {

constexpr QLatin1StringView kCameraField("%{camera}");

// The format with the camera's name in place of its field; a '%' in the name is doubled so that
// strftime prints it as it is.
QString WithCameraName(const QString& format, const QString& camera) {
    QString escapedCamera = camera;
    escapedCamera.replace(QLatin1Char('%'), QStringLiteral("%%"));
    QString result;
    for (qsizetype i = 0; i < format.size();) {
        if (format.at(i) != QLatin1Char('%')) {
            result += format.at(i++);
        } else if (format.mid(i, 2) == QStringLiteral("%%")) {
            result += QStringLiteral("%%");
            i += 2;
        } else if (QStringView(format).mid(i).startsWith(kCameraField)) {
            result += escapedCamera;
            i += kCameraField.size();
        } else {
            result += format.at(i++);
        }
    }
    return result;
}

}  // namespace

std::string StampText(const QString& format, const std::string& camera,
                      std::chrono::system_clock::time_point taken) {
    const QString withCamera = WithCameraName(format, QString::fromStdString(camera));
    const std::time_t seconds = std::chrono::system_clock::to_time_t(taken);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return withCamera.toStdString();
    // strftime works in the locale's encoding; a marker in front tells an empty result from a
    // buffer that is too small, which both answer 0.
    const QByteArray pattern = "x" + withCamera.toLocal8Bit();
    for (std::size_t size = 256; size <= 65536; size *= 4) {
        std::vector<char> text(size);
        const std::size_t length = std::strftime(text.data(), size, pattern.constData(), &local);
        if (length > 0)
            return QString::fromLocal8Bit(text.data() + 1, qsizetype(length - 1)).toStdString();
    }
    return withCamera.toStdString();
}

}  // namespace commands
