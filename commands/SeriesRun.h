// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// `stillframe --every`: a series of snapshots from one camera session, taken on the clock
// (series/Schedule.h), each written whole into the series' folder (SeriesFolder.h) and its path
// printed on stdout. A series survives what happens to it over weeks and says so on stderr, one
// line per event (SeriesLog.h): the camera unplugged (waited for, tried again at each shot,
// its return and the shots missed logged), busy (tried again at the next shot, the programs
// holding it named), a picture that cannot be written (skipped), a shot that came too late
// (skipped), the clock jumping (the schedule re-aligned). Short intervals keep the camera
// running; from kStopBetweenShotsFrom on it is stopped between shots, so its light is off, and
// each shot starts it and waits for the settled picture, whose wait is logged. Before each shot
// the keep rules delete the series' own older pictures (SeriesRecord.h), and below the
// free-space floor the series pauses until space returns.
// SIGINT or SIGTERM end it between two steps, the last file whole. The GUI thread, which runs
// a Qt event loop; the toolkit and the camera backend are installed first.

#include <chrono>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "platform/ole/Ole.h"
#include "series/Retention.h"
#include "series/Schedule.h"

namespace app {

// From this interval on, the camera is stopped between shots.
constexpr series::Millis kStopBetweenShotsFrom = 30 * series::kSecond;

// Exit statuses of a series, besides kCommandDone (it ended as asked: --count, --for, SIGINT
// or SIGTERM) and kCommandMisused.
constexpr int kSeriesCameraFailed = 1;    // the camera did not start at the series' start
constexpr int kSeriesFolderUnusable = 3;  // the folder is missing or not writable at the start
constexpr int kSeriesNeverInWindow = 4;   // no shot time of the interval falls in --between

// Draws on a snapshot before it is encoded (a time stamp, a caption); false when it could not,
// and the picture is then written as it is. Called with the time the picture was taken.
using StampPicture =
    std::function<bool(ole::IPictureDisp& picture, std::chrono::system_clock::time_point taken)>;

struct SeriesPlan {
    std::string camera;
    series::ScheduleRules rules;
    std::optional<long> count;     // pictures written before it ends; none: no such end
    std::filesystem::path folder;  // --into, else the save folder
    std::string pattern;           // --name; empty: the next free capture name
    StampPicture stamp;            // null: the pictures are written as taken
    // --keep, --keep-for, --min-free (a zero floor when unset: see minFreeGiven).
    series::RetentionRules retention;
    bool minFreeGiven = false;  // else series::DefaultFloor of the folder's disk
    std::string exec;           // --exec; empty: none (AfterPicture.h)
};

int RunSeries(const SeriesPlan& plan, std::ostream& out, std::ostream& err);

}  // namespace app
