// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// When an unplugged camera starts again by itself, as a table of events and the decisions taken
// each time the window lists the devices (after a change of the list, or when it looks again).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ReturningCamera.h"

namespace apptest {
namespace {

using Kind = app::ReturningCamera::Decision::Kind;

// Feeds a scripted list of events to app::ReturningCamera and compares its answers, joined into
// one string, with the expected ones. The small functions below build the events, a table row puts
// them in order, and the test turns each into a call on one object. That object remembers earlier
// calls, so the order within a row is what the row tests. Only a Listed event yields a decision.
struct Event {
    enum class What { Unplugged, Listed, UserStartedCamera, MessageOpened, MessageClosed } what;
    std::vector<std::string> devices = {};
    bool cameraRuns = false;
    bool dialogOpen = false;
};

// "Cam A" unplugged while `devices` are listed.
Event Unplug(std::vector<std::string> devices) {
    return {Event::What::Unplugged, std::move(devices)};
}
Event List(std::vector<std::string> devices) {
    return {Event::What::Listed, std::move(devices)};
}
Event ListUnderADialog(std::vector<std::string> devices) {
    // The two flags are cameraRuns, then dialogOpen; both are bool, so swapping them would still
    // compile.
    return {Event::What::Listed, std::move(devices), false, true};
}
Event ListWhileACameraRuns(std::vector<std::string> devices) {
    return {Event::What::Listed, std::move(devices), true, false};
}
const Event kUserStartedCamera{Event::What::UserStartedCamera};
const Event kMessageOpened{Event::What::MessageOpened};
const Event kMessageClosed{Event::What::MessageClosed};

// A decision can contain spaces itself ("restart Cam A"), so the joined string is compared whole
// and not split.
struct ReplugCase {
    const char* what;
    std::vector<Event> events;
    const char* decisions;  // one per List, "nothing", "later" or "restart <camera>"
};

// Must stay above kCases, as must the event constants: the table copies them while it is
// initialised, and that runs from top to bottom of the file.
const std::vector<std::string> kBoth = {"Cam A", "Cam B"};

const ReplugCase kCases[] = {
    {"NothingUnplugged", {List(kBoth)}, "nothing"},
    {"ComesBack", {Unplug({"Cam B"}), List(kBoth)}, "restart Cam A"},
    {"OtherCamerasComeAndGo",
     {Unplug({"Cam B"}), List({}), List({"Cam B"}), List({"Cam B", "Cam C"}),
      List({"Cam A", "Cam B", "Cam C"})},
     "nothing nothing nothing restart Cam A"},
    // The failure can arrive before the device has left the list.
    {"StillListedWhenItFailed",
     {Unplug(kBoth), List(kBoth), List({"Cam B"}), List(kBoth)},
     "nothing nothing restart Cam A"},
    // While "Cam A #2" is away, the other one is listed as "Cam A".
    {"ItsTwinCarriesItsName",
     {Unplug({"Cam A", "Cam A #2"}), List({"Cam A"}), List({"Cam A", "Cam A #2"})},
     "nothing restart Cam A"},
    {"TheUserStartedACamera", {Unplug({"Cam B"}), kUserStartedCamera, List(kBoth)}, "nothing"},
    {"ACameraRuns",
     {Unplug({"Cam B"}), ListWhileACameraRuns(kBoth), List({"Cam B"}), List(kBoth)},
     "nothing nothing nothing"},
    {"UnderTheFailureMessage",
     {Unplug({"Cam B"}), kMessageOpened, List(kBoth), List(kBoth), kMessageClosed, List(kBoth)},
     "later later restart Cam A"},
    {"UnderAnotherDialog",
     {Unplug({"Cam B"}), ListUnderADialog(kBoth), List(kBoth)},
     "later restart Cam A"},
    {"RestartedOnce",
     {Unplug({"Cam B"}), List(kBoth), List({"Cam B"}), List(kBoth)},
     "restart Cam A nothing nothing"},
    {"UnpluggedAgainAfterItsReturn",
     {Unplug({"Cam B"}), List(kBoth), Unplug({"Cam B"}), List(kBoth)},
     "restart Cam A restart Cam A"},
};

// Inside this namespace the plain name means the suite, so the class under test has to be written
// app::ReturningCamera.
class ReturningCamera : public ::testing::TestWithParam<ReplugCase> {};

TEST_P(ReturningCamera, RestartsWhenItsDeviceComesBack) {
    app::ReturningCamera returning;
    std::string decisions;
    for (const Event& event : GetParam().events) {
        switch (event.what) {
            case Event::What::Unplugged:
                // Only the number of devices is handed over, not their names. In
                // ItsTwinCarriesItsName it is 2: the list with "Cam A" alone has 1 entry and gives
                // "nothing" although the name matches, and the list of 2 gives the restart. A
                // higher number is not enough either: in OtherCamerasComeAndGo the number is 1,
                // and "Cam B", "Cam C" still give "nothing".
                returning.Unplugged("Cam A", event.devices.size());
                EXPECT_TRUE(returning.Waiting());
                // Goes on to the next event, so nothing is added to the decisions; the break under
                // Listed leaves just the switch.
                continue;
            case Event::What::UserStartedCamera:
                returning.Forget();
                EXPECT_FALSE(returning.Waiting());
                continue;
            case Event::What::MessageOpened:
            case Event::What::MessageClosed:
                returning.FailureMessageShown(event.what == Event::What::MessageOpened);
                continue;
            case Event::What::Listed:
                break;
        }
        const auto decision =
            returning.DevicesListed(event.devices, event.cameraRuns, event.dialogOpen);
        if (!decisions.empty()) decisions += " ";
        switch (decision.kind) {
            case Kind::Nothing:
                decisions += "nothing";
                break;
            case Kind::LookAgainLater:
                decisions += "later";
                break;
            case Kind::Restart:
                decisions += "restart " + decision.camera;
                break;
        }
    }
    EXPECT_EQ(decisions, GetParam().decisions);
}

// The row's text becomes part of the test's name, so it has to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Table, ReturningCamera, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace apptest
