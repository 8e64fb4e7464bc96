// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commands/SeriesRun.h"

#include <sys/statvfs.h>

#include <QEventLoop>
#include <QTimer>
#include <csignal>
#include <ctime>
#include <ostream>

#include "app/Messages.h"
#include "app/SnapshotQuality.h"
#include "commands/AfterPicture.h"
#include "commands/CameraCommands.h"
#include "commands/SeriesFolder.h"
#include "commands/SeriesLog.h"
#include "commands/SeriesRecord.h"
#include "commands/ServiceNotifier.h"
#include "commands/StopSignals.h"
#include "export/GPP2J.h"
#include "series/WarmUp.h"
#include "session/CameraSession.h"

namespace app {
namespace {

using series::Millis;
using SteadyClock = std::chrono::steady_clock;

// Reads the wall clock, the local offset at that same instant and the steady clock, all in
// milliseconds. The offset is worked out from the very wall reading it goes with, so the two agree
// even across a daylight saving change. An offset of one hour is 3600 in tm_gmtoff and 3600000
// here.
series::ClockReading ReadClocks() {
    const auto wall = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(wall);
    std::tm local = {};
    ::localtime_r(&seconds, &local);
    return {
        std::chrono::duration_cast<std::chrono::milliseconds>(wall.time_since_epoch()).count(),
        static_cast<Millis>(local.tm_gmtoff) * 1000,
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now().time_since_epoch())
            .count()};
}

// Steady milliseconds from `from` to now.
Millis MillisSince(SteadyClock::time_point from) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - from).count();
}

// A local time as the schedule counts it (milliseconds from 1970 in local time) in the fields
// strftime shows.
std::tm LocalFields(Millis local) {
    // The offset is already part of `local`, so gmtime_r, which adds no zone, gives the local
    // fields; localtime_r would add the offset a second time.
    const std::time_t seconds = static_cast<std::time_t>(local / 1000);
    std::tm fields = {};
    ::gmtime_r(&seconds, &fields);
    return fields;
}

std::string Duration(Millis length) {
    char buffer[32];
    // A length of zero or less is passed on as 1 ms, so a wait too short to measure still has a
    // length to show. The text is copied out before the buffer goes away.
    return std::string(series::FormatDurationInto(std::max<Millis>(length, 1), buffer));
}

// A cause in plain words as a part of a log line: without its closing full stop.
std::string Clause(std::string text) {
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
    // A text of nothing but stops and blanks comes out empty, which CameraWent tests for before it
    // adds a colon.
    return text;
}

std::string Shots(long n) {
    return std::to_string(n) + (n == 1 ? " shot" : " shots");
}
std::string Pictures(long n) {
    return std::to_string(n) + (n == 1 ? " picture" : " pictures");
}

// Runs one series on the event loop. Step asks the schedule what is due and either takes the shot
// or sets the timer, whose timeout leads back to Step; Finish ends both the loop and the timer.
// The camera may be away or the series paused without ending it: shots are then counted as missed
// until the camera or the space returns.
class Series {
public:
    // Members are initialised in the order they are declared, so log_ must stay ahead of after_,
    // which takes it, and plan_ ahead of stopBetweenShots_, which reads it.
    Series(const SeriesPlan& plan, std::ostream& out, std::ostream& err)
        : plan_(plan),
          out_(out),
          log_(err, SeriesLog::StampedHere()),
          folder_(plan.folder, plan.pattern),
          record_(plan.folder, plan.pattern, plan.camera),
          after_(QString::fromStdString(plan.exec), QString::fromStdString(plan.camera), log_),
          stopBetweenShots_(plan.rules.interval >= kStopBetweenShotsFrom) {
        // Stopping comes with the report, so the next TakeShot finds the session not running and
        // goes through StartForShot, the way back for a lost camera.
        session_.SetFailureHandler([this](const QuartzTypeLib::GraphFailure& failure) {
            // Called from the event loop, between shots: the camera is let go and tried again
            // at the next shot.
            session_.Stop();
            CameraWent(failure);
        });
    }

    int Run() {
        if (const std::string problem = folder_.Problem(); !problem.empty()) {
            log_.Line("no picture can be written: " + problem);
            return kSeriesFolderUnusable;
        }
        // The camera is tried once at the start, so a wrong name or a missing camera ends the
        // command at once rather than at the first shot.
        const std::int16_t started = session_.Start(plan_.camera);
        // Only this first start is fatal. Once the series runs, a failed start costs one shot and
        // the series goes on.
        if (started != session::CameraSession::kStarted) {
            ReportStartFailure(started);
            return kSeriesCameraFailed;
        }
        if (stopBetweenShots_) {
            // How long this camera takes to settle: the first shot's head start.
            lastStartToSettled_ = SettleAfterStart(SteadyClock::now(), Say::Nothing);
            session_.Stop();
        }
        // Without a keep rule the record is neither read nor added to, so Entries() stays empty
        // and MakeRoom has nothing to offer for deletion.
        if (plan_.retention.AllowsDeleting()) {
            if (const std::string problem = record_.Load(); !problem.empty())
                log_.Line("the series' record could not be read, nothing is deleted: " + problem);
        }

        StopSignals stop;
        if (stop.Notifier()) {
            QObject::connect(stop.Notifier(), &QSocketNotifier::activated, &loop_, [&] {
                const int number = stop.Received();
                log_.Line(std::string("stopped by ") +
                          (number == SIGINT    ? "SIGINT"
                           : number == SIGTERM ? "SIGTERM"
                                               : "a signal") +
                          " after " + Pictures(written_));
                Finish(kCommandDone);
            });
        }
        timer_.setSingleShot(true);
        // Qt's default coarse timer may be off by 5 percent, which is 3 seconds on a wait of one
        // minute.
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, &loop_, [this] {
            // The warm-up blocks until the picture has settled, so Step comes after it and reads
            // the clocks afresh.
            if (warmingUp_) WarmUp();
            Step();
        });
        // Built only now, so that the time spent starting and settling the camera lies before the
        // schedule's first reading.
        schedule_.emplace(plan_.rules, ReadClocks());
        notifier_.Ready("every " + Duration(plan_.rules.interval) + " from \"" + plan_.camera +
                        "\" into " + plan_.folder.string());
        Step();
        // A quit() before exec() is lost. If the first Step already finished the series, entering
        // the loop would wait with nothing left to end it.
        if (!finished_) loop_.exec();
        session_.Stop();
        if (missed_ > 0) log_.Line(Pictures(written_) + " written, " + Shots(missed_) + " missed");
        return status_;
    }

private:
    void Finish(int status) {
        // The first status stands: a signal that arrives after the count was reached changes
        // nothing.
        if (finished_) return;
        finished_ = true;
        status_ = status;
        timer_.stop();
        loop_.quit();
    }

    // Asks the schedule what to do until it says wait.
    void Step() {
        while (!finished_) {
            // The clocks are read again on each round because a shot takes time: the next slot may
            // be due, or past, by the time TakeShot returns.
            const series::ScheduleStep step = schedule_->Next(ReadClocks());
            // The sign gives the direction: -3600000 is logged as "back", with the length of one
            // hour.
            if (step.clockJump) {
                log_.Line("the clock moved " +
                          std::string(step.clockJump > 0 ? "forward" : "back") + " by " +
                          Duration(std::llabs(step.clockJump)) + ": the shots follow the new time");
            }
            if (step.missed > 0) {
                // Each missed shot is said once: in the camera's return line while it is away,
                // in the resume line while paused, else here.
                missed_ += step.missed;
                // The camera's absence comes before the pause, so a slot skipped while both hold
                // is counted for the camera's return line only.
                if (cameraGone_) {
                    missedWhileGone_ += step.missed;
                } else if (paused_) {
                    missedWhilePaused_ += step.missed;
                } else {
                    log_.Line(Shots(step.missed) +
                              " skipped: their time passed (a shot ran late, or the machine "
                              "slept)");
                }
            }
            switch (step.action) {
                case series::ScheduleStep::Action::Shoot:
                    TakeShot(step.slot);
                    break;
                case series::ScheduleStep::Action::Wait: {
                    // A stopped camera is started early enough to have settled at the shot's
                    // time. (A wait shorter than the full one is a nap: the schedule is asked
                    // again at its end.)
                    const Millis lead =
                        series::WarmUpLead(lastStartToSettled_, plan_.rules.interval);
                    // The early start must fall within this wait. With a lead of 5000 ms, a shot
                    // 600000 ms away and a wait of 60000, 595000 is more than 60000, so this is a
                    // plain nap. When the shot is 50000 away, 45000 fits and the timer runs that
                    // long. While paused the camera stays off, as the shot may well not be taken.
                    warmingUp_ = stopBetweenShots_ && !session_.Running() && !paused_ &&
                                 step.untilShot - lead <= step.wait;
                    timer_.start(static_cast<int>(
                        warmingUp_ ? std::max<Millis>(step.untilShot - lead, 0) : step.wait));
                    // Back to the event loop, where signals and camera failures are handled; the
                    // timer's timeout calls Step again.
                    return;
                }
                case series::ScheduleStep::Action::End:
                    // Without `lasting` the series has no end of its own, so an End from the
                    // schedule means that no slot can ever match the window, and it gets its own
                    // exit status.
                    if (!plan_.rules.lasting) {
                        log_.Line(
                            "no shot time of this interval falls between the --between times");
                        Finish(kSeriesNeverInWindow);
                    } else {
                        Finish(kCommandDone);
                    }
                    return;
            }
        }
    }

    // The keep rules and the floor before a shot: false when the series must pause.
    bool MakeRoom() {
        struct statvfs space = {};
        if (::statvfs(plan_.folder.c_str(), &space) != 0) return true;  // the write will say why
        // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 262144 blocks
        // of 4096 bytes are 1 GiB. The cast comes first so that the product is worked out in 64
        // bits.
        const std::uint64_t freeBytes = static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize;
        const std::uint64_t total = static_cast<std::uint64_t>(space.f_blocks) * space.f_frsize;
        const std::uint64_t floor = plan_.minFreeGiven ? plan_.retention.minFree.BytesOf(total)
                                                       : series::DefaultFloor(total);
        // Built in the order of Entries(), because the indices in choice.remove are handed to
        // record_.Remove as they are. Nothing may change the record in between.
        std::vector<series::OwnPicture> pictures;
        for (const SeriesRecord::Entry& entry : record_.Entries())
            pictures.push_back({entry.written, entry.bytes});
        const series::RetentionChoice choice =
            series::ChooseRetention(pictures, plan_.retention, ReadClocks().utc, freeBytes, floor);
        if (!choice.remove.empty()) {
            for (const std::string& problem : record_.Remove(choice.remove))
                log_.Line("not deleted: " + problem);
        }
        // In units of 1048576 bytes: 1572864 is shown as "1.5 MiB".
        const auto size = [](std::uint64_t bytes) {
            char text[32];
            std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1 << 20));
            return std::string(text);
        };
        // Logged only when the state changes, so a long pause gives one line and not one per shot.
        if (choice.pause && !paused_) {
            paused_ = true;
            log_.Line(
                "paused: " + size(freeBytes) + " free on the disk of " + plan_.folder.string() +
                ", below the floor of " + size(floor) +
                (plan_.retention.AllowsDeleting()
                     ? " with none of the series' pictures left to delete"
                     : " (--keep or --keep-for would let the series delete its oldest pictures)") +
                "; resumes when space returns");
        } else if (!choice.pause && paused_) {
            paused_ = false;
            log_.Line("resumed: " + size(freeBytes) + " free; " + Shots(missedWhilePaused_) +
                      " missed while paused");
            missedWhilePaused_ = 0;
        }
        return !choice.pause;
    }

    void TakeShot(Millis slot) {
        // MakeRoom has set paused_ by now, so this shot belongs to the count the resume line
        // gives: three shots refused in a row make "3 shots missed while paused".
        if (!MakeRoom()) {
            ++missed_;
            ++missedWhilePaused_;
            if (stopBetweenShots_) session_.Stop();
            return;
        }
        bool startedForShot = false;
        // Taken before Start, so that lastStartToSettled_ also covers the time Start itself needs.
        const auto startedAt = SteadyClock::now();
        if (!session_.Running()) {
            if (!StartForShot()) {
                ++missed_;
                // CameraWent sets this count to zero, and it may just have run inside
                // StartForShot. Counting afterwards includes the very shot that found the camera
                // gone.
                if (cameraGone_) ++missedWhileGone_;
                return;
            }
            startedForShot = true;
        }
        // A camera that was already running, kept on or warmed up ahead, is not waited for again.
        if (startedForShot) lastStartToSettled_ = SettleAfterStart(startedAt);
        // Read after the settling, so the stamp and the facts in the JPEG give the real moment.
        // The file's name comes from `slot`, the scheduled time, even when the shot runs late.
        const auto taken = std::chrono::system_clock::now();
        std::int16_t error = 0;
        const std::shared_ptr<ole::IPictureDisp> picture =
            session_.Snap(error, session::CameraSession::Freeze::None);
        if (!picture) {
            ++missed_;
            log_.Line("no snapshot of \"" + plan_.camera + "\" (error " + std::to_string(error) +
                      ")");
        } else {
            if (plan_.stamp && !plan_.stamp(*picture, taken))
                log_.Line("the stamp could not be drawn; the picture is written without it");
            const SeriesFolder::Written written = folder_.Write(
                [&](const std::string& path) {
                    return GPP2J::SharedWriter().JpegSaveFromPicture(
                        picture, kSnapshotJpegQuality, path, 0, 0,
                        GPP2J::PictureFacts{plan_.camera, taken});
                },
                LocalFields(slot));
            if (written.path.empty()) {
                ++missed_;
                log_.Line("shot skipped, nothing written: " + written.problem);
            } else {
                // endl flushes, so a program reading the paths through a pipe gets each one as
                // soon as its picture is there.
                out_ << written.path.string() << std::endl;
                ++written_;
                if (plan_.retention.AllowsDeleting()) {
                    // The record holds paths relative to the series' folder, as DeleteOwn walks
                    // down from that folder.
                    const std::string problem = record_.Add(
                        written.path.lexically_relative(plan_.folder).string(), ReadClocks().utc);
                    if (!problem.empty())
                        log_.Line("not noted in the series' record, so never deleted: " + problem);
                    // --keep N holds after each picture, not only before the next.
                    MakeRoom();
                }
                after_.Written(written.path.string());
                notifier_.Status(Pictures(written_) + " written, the last " +
                                 written.path.string());
                // Counts pictures and not shots: with a count of 10 and two shots missed, twelve
                // are tried.
                if (plan_.count && written_ >= *plan_.count) Finish(kCommandDone);
            }
        }
        // Also reached when the snapshot or the write failed, so the camera does not stay on until
        // the next shot.
        if (stopBetweenShots_) session_.Stop();
    }

    // Waits for the settled picture of a camera started at `startedAt`, logs how long the wait
    // took (for a shot's start), and returns the time from the start to the settled picture.
    enum class Say { Nothing, TheWait };
    // The log gives the wait alone, the result the whole time. If Start took 800 ms and the
    // settling 1500, the line says 1500 ms and 2300 is returned, which is what the next early
    // start must allow for.
    Millis SettleAfterStart(SteadyClock::time_point startedAt, Say say = Say::TheWait) {
        const auto waitFrom = SteadyClock::now();
        session_.WaitForSettledPicture();
        if (say == Say::TheWait)
            log_.Line("the picture settled " + Duration(MillisSince(waitFrom)) +
                      " after the start");
        return MillisSince(startedAt);
    }

    // The camera started ahead of a shot's time. A camera that does not start is left to the
    // shot, which tries again and says why.
    void WarmUp() {
        warmingUp_ = false;
        const auto startedAt = SteadyClock::now();
        if (session_.Running()) return;
        if (session_.Start(plan_.camera) != session::CameraSession::kStarted) return;
        // Comes before the settling, so the log says the camera is back before it says how long
        // the picture took.
        ReportReturn();
        lastStartToSettled_ = SettleAfterStart(startedAt);
    }

    // After the camera was away: says when it came back and what was missed.
    void ReportReturn() {
        if (!cameraGone_) return;
        log_.Line("the camera \"" + plan_.camera + "\" is back after " +
                  Duration(MillisSince(goneSince_)) + "; " + Shots(missedWhileGone_) +
                  " missed while it was away");
        // missedWhileGone_ keeps its value; CameraWent clears it when the next absence begins.
        cameraGone_ = false;
    }

    bool StartForShot() {
        const std::int16_t code = session_.Start(plan_.camera);
        if (code == session::CameraSession::kStarted) {
            ReportReturn();
            return true;
        }
        const QuartzTypeLib::GraphFailure& failure = session_.Failure();
        // A busy camera is there, so it does not count as gone: each shot it refuses gets a line,
        // while an absence is reported once.
        if (failure.cause == camera::FailureCause::Busy) {
            log_.Line("the camera \"" + plan_.camera +
                      "\" is busy; tried again at the next shot: " +
                      Clause(messages::FailureCauseInPlainWords(failure)));
        } else if (!cameraGone_) {
            CameraWent(failure, code);
        }
        return false;
    }

    void CameraWent(const QuartzTypeLib::GraphFailure& failure, std::int16_t code = 0) {
        // The first report of an absence stands. A second one would restart goneSince_ and lose
        // the shots counted so far.
        if (cameraGone_) return;
        cameraGone_ = true;
        missedWhileGone_ = 0;
        goneSince_ = SteadyClock::now();
        std::string cause = Clause(messages::FailureCauseInPlainWords(failure));
        // Start's code 1 means that no camera has this name, which is plainer than the failure's
        // own text. The failure handler passes no code and so keeps that text.
        if (code == 1) cause = "no camera of that name is there";
        log_.Line("the camera \"" + plan_.camera + "\" went" + (cause.empty() ? "" : ": " + cause) +
                  "; waiting for it, tried again at each shot");
    }

    void ReportStartFailure(std::int16_t code) {
        if (code == 1) {
            log_.Line("no such camera: \"" + plan_.camera + "\" (see --list)");
            return;
        }
        std::string line = "the camera \"" + plan_.camera + "\" did not start (error " +
                           std::to_string(code) + ")";
        const std::string cause = messages::FailureCauseInPlainWords(session_.Failure());
        if (!cause.empty()) line += ": " + cause;
        log_.Line(line);
    }

    // Only a reference: the plan must outlive the series, as it does in RunSeries.
    const SeriesPlan& plan_;
    std::ostream& out_;
    SeriesLog log_;
    SeriesFolder folder_;
    SeriesRecord record_;
    AfterPicture after_;
    ServiceNotifier notifier_;
    bool paused_ = false;
    long missedWhilePaused_ = 0;
    const bool stopBetweenShots_;
    session::CameraSession session_;
    // Empty until Run has the camera going; Step must not be called before that.
    std::optional<series::Schedule> schedule_;
    QEventLoop loop_;
    QTimer timer_;
    bool finished_ = false;
    int status_ = kCommandDone;
    long written_ = 0;
    // The total for the closing line. The counts for a pause and for an absence are parts of it
    // and start again each time.
    long missed_ = 0;
    bool cameraGone_ = false;
    bool warmingUp_ = false;  // the timer runs to the start ahead of a shot
    Millis lastStartToSettled_ = 0;
    long missedWhileGone_ = 0;
    SteadyClock::time_point goneSince_;
};

}  // namespace

int RunSeries(const SeriesPlan& plan, std::ostream& out, std::ostream& err) {
    Series series(plan, out, err);
    return series.Run();
}

}  // namespace app
