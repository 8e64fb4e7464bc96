// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commands/OptionsFile.h"

#include <QFile>
#include <QRegularExpression>

namespace app {

std::optional<QStringList> ArgumentsFromOptionsFile(const QString& path, QString& problem) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        problem = path + QStringLiteral(": ") + file.errorString();
        return std::nullopt;
    }
    // An option's name as the command line spells it after its dashes.
    static const QRegularExpression kOption(QStringLiteral("^[a-z][a-z-]*$"));
    QStringList arguments;
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString name = (equals < 0 ? line : line.left(equals)).trimmed();
        if (!kOption.match(name).hasMatch()) {
            problem =
                QStringLiteral("%1, line %2: \"%3\" is no option").arg(path).arg(number).arg(line);
            return std::nullopt;
        }
        arguments << QStringLiteral("--") + name;
        // The value as written after '=', spaces around it dropped: a camera name or a pattern
        // needs no quotes.
        if (equals >= 0) arguments << line.mid(equals + 1).trimmed();
    }
    return arguments;
}

}  // namespace app
