// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A series' log: one line per event on stderr ("stillframe: 2026-12-18 07:00:00 the camera went
// ..."). Under systemd, whose journal stamps each line itself (JOURNAL_STREAM is set), the
// line has no time of its own. The GUI thread.

#include <iosfwd>
#include <string>

namespace app {

class SeriesLog {
public:
    // `stamped`: whether each line starts with the local time.
    SeriesLog(std::ostream& err, bool stamped) : err_(err), stamped_(stamped) {}
    // No own time stamp under the journal.
    static bool StampedHere();

    void Line(const std::string& text);

private:
    std::ostream& err_;
    bool stamped_;
};

}  // namespace app
