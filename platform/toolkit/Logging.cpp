// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/toolkit/Logging.h"

#include <QLoggingCategory>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace logging {

namespace {

// Information and warnings by default; debug lines only when the rules ask for them.
Q_LOGGING_CATEGORY(graphCategory, "stillframe.graph", QtInfoMsg)
Q_LOGGING_CATEGORY(cameraCategory, "stillframe.camera", QtInfoMsg)
Q_LOGGING_CATEGORY(settingsCategory, "stillframe.settings", QtInfoMsg)
Q_LOGGING_CATEGORY(exportCategory, "stillframe.export", QtInfoMsg)
Q_LOGGING_CATEGORY(uiCategory, "stillframe.ui", QtInfoMsg)

const QLoggingCategory& CategoryOf(Area area) {
    switch (area) {
        case Area::Graph:
            return graphCategory();
        case Area::Camera:
            return cameraCategory();
        case Area::Settings:
            return settingsCategory();
        case Area::Export:
            return exportCategory();
        case Area::Ui:
            break;
    }
    return uiCategory();
}

void Write(QtMsgType level, Area area, const char* subject, const char* format,
           std::va_list arguments) {
    if (!CategoryOf(area).isEnabled(level)) return;
    std::va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    if (length < 0) return;
    std::string text(std::size_t(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, arguments);
    text.resize(std::size_t(length));
    std::string line = "stillframe: ";
    if (subject) line += std::string(subject) + ": ";
    // One line per entry, whatever the text holds: a line end (messages keep CR LF) is a space.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        line += c == '\r' || c == '\n' ? ' ' : c;
    }
    line += '\n';
    // One write per line, so that lines from streaming threads do not interleave.
    std::fputs(line.c_str(), stderr);
}

}  // namespace

void Logger::Warning(const char* format, ...) const {
    std::va_list arguments;
    va_start(arguments, format);
    Write(QtWarningMsg, area_, subject_, format, arguments);
    va_end(arguments);
}

void Logger::Info(const char* format, ...) const {
    std::va_list arguments;
    va_start(arguments, format);
    Write(QtInfoMsg, area_, subject_, format, arguments);
    va_end(arguments);
}

void Logger::Debug(const char* format, ...) const {
    std::va_list arguments;
    va_start(arguments, format);
    Write(QtDebugMsg, area_, subject_, format, arguments);
    va_end(arguments);
}

}  // namespace logging
