// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The program's log. A line goes to stderr in one write, from any thread, as
// "stillframe: <subject>: <text>" (the subject names the part that logs: "preview", "message",
// "gst", ...; a logger without one writes "stillframe: <text>"), on one line whatever the text
// holds. Each area is a Qt logging category: stillframe.graph, stillframe.camera,
// stillframe.settings, stillframe.export, stillframe.ui. Warnings and information show by
// default, detail only when QT_LOGGING_RULES turns it on ("stillframe.graph.debug=true"); the
// rules can also silence an area. The GStreamer backend's own traces go to GStreamer's debug
// log instead (category "stillframe", GST_DEBUG=stillframe:5).

namespace logging {

enum class Area { Graph, Camera, Settings, Export, Ui };

class Logger {
public:
    constexpr Logger(Area area, const char* subject = nullptr) : area_(area), subject_(subject) {}

    // Something failed or was refused: what and why, for whoever reads the terminal.
    void Warning(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    // Something worth knowing happened (a camera came back).
    void Info(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    // Detail for a developer, off unless the rules turn it on.
    void Debug(const char* format, ...) const __attribute__((format(printf, 2, 3)));

private:
    Area area_;
    const char* subject_;
};

}  // namespace logging
