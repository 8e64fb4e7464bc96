// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window's start-up and camera-menu commands as before-state, command, after-state.
#include <QTest>
#include <functional>

#include "app/Messages.h"
#include "app/SettingsFile.h"
#include "platform/qt/WindowHandles.h"
#include "tests/app/MainWindowFixture.h"

namespace apptest {
namespace {

using app::MenuItem;
using Icon = toolkit::MessageIcon;

// Drives the main window through fakes for the camera graph, the device helper and the toolkit,
// and compares what the user and the next start-up would see. The kCases table runs through one
// test body: connect cameras, start with a settings text, run a command, then compare menu,
// current camera, file, messages and snapshot pane. The tests after it cover events that come from
// outside the menu, such as a camera unplugged and returned, property pages, closing and a failed
// save. Failures have to be planted in the fakes before the step that is to meet them.
constexpr const char* kTwoRunning0 = "#FALSE#\r\n0\r\n\"Cam A\"\r\n\"Cam B\"\r\n";
constexpr const char* kTwoRunning1 = "#FALSE#\r\n1\r\n\"Cam A\"\r\n\"Cam B\"\r\n";
// The second line is the zero-based index of the camera to start next time, with -1 for none; the
// first is the capture-properties option. Line ends are CR LF, and the comparison is byte for
// byte.
constexpr const char* kTwoIdle = "#FALSE#\r\n-1\r\n\"Cam A\"\r\n\"Cam B\"\r\n";
constexpr const char* kOneRunning = "#FALSE#\r\n0\r\n\"Cam A\"\r\n";
// Stands for the bytes read just after start-up. A change that start-up itself makes therefore has
// to be written out, as StartUpWithARememberedCameraThatFails does with kTwoIdle.
constexpr const char* kUnchanged = nullptr;

// The message for a camera the user has just added or chosen. The table uses Failed() instead for
// a camera that was remembered, was running, or was being restarted after another one failed.
std::string DidNotStart(const char* name, int code) {
    return std::string("Camera may not be connected or not a valid webcam:\r\n\r\n") + name +
           "\r\n\r\nBuildGraph error " + std::to_string(code);
}

std::string Failed(const char* name, int code) {
    return std::string("Selected camera failed, may not be connected:\r\n\r\n") + name +
           "\r\n\r\nBuildGraph error " + std::to_string(code);
}

// Begins with its own blank line so that it can be appended straight after the error number of
// DidNotStart() or Failed().
constexpr const char* kBusyLine =
    "\r\n\r\nThe camera is in use by another program (a video call, a browser tab, another camera "
    "program). Close that program, then start the camera again.";
constexpr const char* kUnpluggedLine =
    "\r\n\r\nThe camera is not connected: it was unplugged or switched off.";
// The device text here appears in none of the expected messages: the cause alone selects the line
// the user reads.
const QuartzTypeLib::GraphFailure kBusy{QuartzTypeLib::FailureCause::Busy,
                                        "Device '/dev/video1' is busy"};

struct Message {
    // May hold "{dir}", which the test replaces with the fixture's folder, as that path is not
    // known when the table is built.
    std::string text;
    Icon icon;
};

// One row of the table. The fields up to command set the scene and the rest is compared
// afterwards, so a row states the whole outcome, including that no message was shown when messages
// is empty.
struct CommandCase {
    const char* what;
    // With std::nullopt the window starts without a camera list, as on a first run.
    std::optional<std::string> settings;  // Settings.txt at start-up
    std::vector<std::string> connected;   // cameras that start, at start-up
    std::function<void(MainWindowFixture&)> command;
    // The cameras come first, with "[x-]" for one that is checked and disabled because it runs.
    // After the first slash stand the menu commands in force, where "pin" means the option is set,
    // and then the snapshot buttons if they are enabled.
    std::string state;  // MenuState() afterwards
    // Counts from 0 in menu order; -1 when no camera runs.
    std::int16_t currentCamera;
    bool running;
    const char* file;  // Settings.txt afterwards; kUnchanged: as at start-up
    std::vector<Message> messages;
    // Whether the drawing put into the snapshot pane before the command is gone afterwards. Rows
    // that leave this out expect it to survive, as after adding a second camera; choosing or
    // stopping one clears it.
    bool paneCleared = false;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CommandCase. Without it a failed row would be printed as raw bytes.
void PrintTo(const CommandCase& c, std::ostream* out) {
    *out << c.what;
}

// Has to stay above kCases, which copies it: objects in one source file are initialised from top
// to bottom.
const std::vector<std::string> kAll = {"Cam A", "Cam B", "Test Pattern Camera"};
const auto kNothing = [](MainWindowFixture&) {};

// Two rows show how far a failure reaches. If Cam B cannot be added while Cam A runs, Cam A is
// started again, one message is shown and the file still remembers camera 0. If that restart fails
// as well, a second message follows, for Cam A, and the index in the file becomes -1.
const CommandCase kCases[] = {
    {"StartUpStartsTheRememberedCamera",
     kTwoRunning0,
     kAll,
     kNothing,
     "Cam A[x-] | Cam B / filter stop remove / snap / snap+save",
     0,
     true,
     kUnchanged,
     {}},
    {"StartUpWithARememberedCameraThatFails",
     kTwoRunning0,
     {"Cam B"},
     kNothing,
     "Cam A | Cam B / remove",
     -1,
     false,
     kTwoIdle,
     {{Failed("Cam A", 1), Icon::Information}}},
    {"StartUpFromADamagedFileStartsNothing",
     std::string("#FALSE#\r\n5\r\n\"Cam A\"\r\n"),
     kAll,
     kNothing,
     "Cam A / remove",
     -1,
     false,
     kUnchanged,
     {{"The settings file could not be read:\r\n\r\n{dir}/Settings.txt\r\n\r\n"
       "Line 2 remembers camera 5, but the file lists 1 only.\r\n\r\n"
       "No camera was started. The file will be kept as Settings.txt.bak.",
       Icon::None}}},

    {"AddingAListedDeviceWhileACameraRuns",
     kTwoRunning0,
     kAll,
     [](MainWindowFixture& f) { f.AddCamera("Cam B"); },
     "Cam A[x-] | Cam B / filter stop remove / snap / snap+save",
     0,
     true,
     kUnchanged,
     {{"Camera:Cam B\r\n\r\nIs already in the menu.", Icon::None}}},
    {"AddingAListedDeviceWhileNoneRuns",
     kTwoIdle,
     kAll,
     [](MainWindowFixture& f) { f.AddCamera("Cam A"); },
     "Cam A | Cam B / remove",
     -1,
     false,
     kUnchanged,
     {{"Camera:Cam A\r\n\r\nIs already in the menu.", Icon::None}}},
    {"AddingToAnEmptyList",
     std::nullopt,
     kAll,
     [](MainWindowFixture& f) { f.AddCamera("Test Pattern Camera"); },
     "Test Pattern Camera[x-] / filter stop remove / snap / snap+save",
     0,
     true,
     "#FALSE#\r\n0\r\n\"Test Pattern Camera\"\r\n",
     {}},
    {"AddingASecondCameraWhileCamera0Runs",
     kOneRunning,
     kAll,
     [](MainWindowFixture& f) { f.AddCamera("Cam B"); },
     "Cam A | Cam B[x-] / filter stop remove / snap / snap+save",
     1,
     true,
     kTwoRunning1,
     {}},
    {"AddingWhileCamerasAreListedAndNoneRuns",
     kTwoIdle,
     kAll,
     [](MainWindowFixture& f) { f.AddCamera("Test Pattern Camera"); },
     "Cam A | Cam B | Test Pattern Camera[x-] / filter stop remove / snap / snap+save",
     2,
     true,
     "#FALSE#\r\n2\r\n\"Cam A\"\r\n\"Cam B\"\r\n\"Test Pattern Camera\"\r\n",
     {}},
    {"AddingADeviceThatFailsRestartsTheCameraThatRan",
     kOneRunning,
     {"Cam A"},
     [](MainWindowFixture& f) { f.AddCamera("Cam B"); },
     "Cam A[x-] / filter stop remove / snap / snap+save",
     0,
     true,
     kOneRunning,
     {{DidNotStart("Cam B", 1), Icon::Information}}},
    {"AddingADeviceThatFailsWhenTheRestartFailsToo",
     kOneRunning,
     {"Cam A"},
     [](MainWindowFixture& f) {
         // Cam A has started by now, so taking every camera away makes both the new camera and the
         // restart fail. Had the row begun with no cameras, start-up would have failed instead.
         f.Connect({});
         f.AddCamera("Cam B");
     },
     "Cam A / remove",
     -1,
     false,
     "#FALSE#\r\n-1\r\n\"Cam A\"\r\n",
     {{DidNotStart("Cam B", 1), Icon::Information}, {Failed("Cam A", 1), Icon::Information}},
     true},
    {"AddingADeviceThatFailsWhileNoneRan",
     std::nullopt,
     {},
     [](MainWindowFixture& f) { f.AddCamera("Cam B"); },
     "no cameras[-] / ",
     -1,
     false,
     "<missing>",
     {{DidNotStart("Cam B", 1), Icon::Information}}},
    {"AddingANameWithADoubleQuoteIsRefused",
     std::nullopt,
     kAll,
     [](MainWindowFixture& f) { f.AddCamera("Cam \"Pro\""); },
     "no cameras[-] / ",
     -1,
     false,
     "<missing>",
     {{"Camera:Cam \"Pro\"\r\n\r\nCannot be added: its name holds a double-quote character, which "
       "the "
       "settings file cannot store.",
       Icon::None}}},
    {"CancellingTheAddDialog",
     kTwoRunning0,
     kAll,
     [](MainWindowFixture& f) { f.AddCamera(std::nullopt); },
     "Cam A[x-] | Cam B / filter stop remove / snap / snap+save",
     0,
     true,
     kUnchanged,
     {}},

    {"ChoosingCamera1WhileCamera0Runs",
     kTwoRunning0,
     kAll,
     [](MainWindowFixture& f) { f.ClickCamera(1); },
     "Cam A | Cam B[x-] / filter stop remove / snap / snap+save",
     1,
     true,
     kTwoRunning1,
     {},
     true},
    {"ChoosingACameraWhileNoneRuns",
     kTwoIdle,
     kAll,
     [](MainWindowFixture& f) { f.ClickCamera(1); },
     "Cam A | Cam B[x-] / filter stop remove / snap / snap+save",
     1,
     true,
     kTwoRunning1,
     {},
     true},
    {"Camera1FailsAndCamera0Restarts",
     kTwoRunning0,
     {"Cam A"},
     [](MainWindowFixture& f) { f.ClickCamera(1); },
     "Cam A[x-] | Cam B / filter stop remove / snap / snap+save",
     0,
     true,
     kTwoRunning0,
     {{DidNotStart("Cam B", 1), Icon::Information}}},
    // The snapshot buttons stay enabled on this path although no camera runs.
    {"Camera1FailsAndSoDoesTheRestartOfCamera0",
     kTwoRunning0,
     kAll,
     [](MainWindowFixture& f) {
         // The same double failure reached from the start menu, where Cam B is already listed and
         // so stays in the menu.
         f.Connect({});
         f.ClickCamera(1);
     },
     "Cam A | Cam B / remove / snap / snap+save",
     -1,
     false,
     kTwoIdle,
     {{DidNotStart("Cam B", 1), Icon::Information}, {Failed("Cam A", 1), Icon::Information}},
     true},
    {"AfterBothFailedTheOptionKeepsTheButtons",
     kTwoRunning0,
     kAll,
     [](MainWindowFixture& f) {
         f.Connect({});
         f.ClickCamera(1);
         // Toggling the option saves the file and adds "pin" to the menu, but must not refresh the
         // snapshot buttons as a side effect.
         f.Click(MenuItem::ConfigPin);
     },
     "Cam A | Cam B / pin remove / snap / snap+save",
     -1,
     false,
     "#TRUE#\r\n-1\r\n\"Cam A\"\r\n\"Cam B\"\r\n",
     {{DidNotStart("Cam B", 1), Icon::Information}, {Failed("Cam A", 1), Icon::Information}},
     true},
    {"AfterBothFailedACameraThatRunsAndStopsTakesTheButtons",
     kTwoRunning0,
     kAll,
     [](MainWindowFixture& f) {
         f.Connect({});
         f.ClickCamera(1);
         // With the cameras back, Cam B starts normally, and stopping it then disables the buttons
         // that the double failure had left enabled. The two messages expected are those of the
         // first click; the second adds none.
         f.Connect(kAll);
         f.ClickCamera(1);
         f.Click(MenuItem::Stop);
     },
     "Cam A | Cam B / remove",
     -1,
     false,
     kTwoIdle,
     {{DidNotStart("Cam B", 1), Icon::Information}, {Failed("Cam A", 1), Icon::Information}},
     true},
    {"AChosenCameraFailsWhileNoneRan",
     kTwoIdle,
     {"Cam A"},
     [](MainWindowFixture& f) { f.ClickCamera(1); },
     "Cam A | Cam B / remove",
     -1,
     false,
     kUnchanged,
     {{DidNotStart("Cam B", 1), Icon::Information}}},

    {"StoppingTheCamera",
     kTwoRunning0,
     kAll,
     [](MainWindowFixture& f) { f.Click(MenuItem::Stop); },
     "Cam A | Cam B / remove",
     -1,
     false,
     kTwoIdle,
     {},
     true},
    {"RemovingTheCameraList",
     std::string("#TRUE#\r\n0\r\n\"Cam A\"\r\n\"Cam B\"\r\n"),
     kAll,
     [](MainWindowFixture& f) { f.Click(MenuItem::Remove); },
     "no cameras[-] / ",
     -1,
     false,
     "<missing>",
     {}},
    {"TogglingTheOptionAfterRemovingWritesTwoLines",
     kTwoRunning0,
     kAll,
     [](MainWindowFixture& f) {
         f.Click(MenuItem::Remove);
         // Remove has deleted the file, and this creates it anew with the option and -1 but no
         // camera names.
         f.Click(MenuItem::ConfigPin);
     },
     "no cameras[-] / pin",
     -1,
     false,
     "#TRUE#\r\n-1\r\n",
     {}},
    {"TogglingTheOption",
     kTwoRunning0,
     kAll,
     [](MainWindowFixture& f) { f.Click(MenuItem::ConfigPin); },
     "Cam A[x-] | Cam B / pin filter stop remove / snap / snap+save",
     0,
     true,
     "#TRUE#\r\n0\r\n\"Cam A\"\r\n\"Cam B\"\r\n",
     {}},

    // The item of a failed camera stays enabled, so it can be tried again.
    {"ARunningGraphThatFailsIsReportedAsAFailedCamera",
     kTwoRunning0,
     kAll,
     [](MainWindowFixture&) {
         // The error is posted, not handled on the spot, so the window learns of it when events
         // are processed on the next line. A failed ASSERT_TRUE leaves only this lambda, and the
         // row's comparisons still run.
         ASSERT_TRUE(
             fakes::PostGraphError("device unplugged", QuartzTypeLib::FailureCause::NotConnected));
         QCoreApplication::processEvents();
     },
     "Cam A | Cam B / remove",
     -1,
     false,
     kTwoIdle,
     {{Failed("Cam A", DSPreview::kGraphFailed) + kUnpluggedLine, Icon::Information}},
     true},
    // A camera another program streams fails its start: it is not added, and the camera that
    // ran before runs again.
    {"ABusyCameraFromTheAddDialogIsNotAdded",
     kOneRunning,
     kAll,
     [](MainWindowFixture& f) {
         // Set after start-up, so Cam A is running and there is a camera to go back to when Cam B
         // refuses.
         f.graph->startFailures["Cam B"] = kBusy;
         f.AddCamera("Cam B");
     },
     "Cam A[x-] / filter stop remove / snap / snap+save",
     0,
     true,
     kOneRunning,
     {{DidNotStart("Cam B", DSPreview::kStartFailed) + kBusyLine, Icon::Information}}},
    {"ABusyCameraFromTheStartMenuGivesWayToThePreviousOne",
     kTwoRunning0,
     kAll,
     [](MainWindowFixture& f) {
         f.graph->startFailures["Cam B"] = kBusy;
         f.ClickCamera(1);
     },
     "Cam A[x-] | Cam B / filter stop remove / snap / snap+save",
     0,
     true,
     kTwoRunning0,
     {{DidNotStart("Cam B", DSPreview::kStartFailed) + kBusyLine, Icon::Information}}},
    // The programs found holding it are named on a last line of their own.
    {"ABusyCameraNamesTheProgramsHoldingIt",
     kOneRunning,
     kAll,
     [](MainWindowFixture& f) {
         // A copy, because kBusy is const and shared with rows that expect no line about holders.
         QuartzTypeLib::GraphFailure busy = kBusy;
         // Process number and name; the message turns them round into "firefox (process 4242)".
         busy.holders = {{4242, "firefox"}};
         f.graph->startFailures["Cam B"] = busy;
         f.AddCamera("Cam B");
     },
     "Cam A[x-] / filter stop remove / snap / snap+save",
     0,
     true,
     kOneRunning,
     {{DidNotStart("Cam B", DSPreview::kStartFailed) + kBusyLine +
           "\r\n\r\nIt is in use by another program: firefox (process 4242).",
       Icon::Information}}},
    {"AFailedCameraCanBeStartedAgain",
     kTwoRunning0,
     {"Cam B"},
     [](MainWindowFixture& f) {
         // Start-up had only Cam B connected and so failed for the remembered Cam A. Its message
         // stays in the expected list, and the click must add no other.
         f.Connect(kAll);
         f.ClickCamera(0);
     },
     "Cam A[x-] | Cam B / filter stop remove / snap / snap+save",
     0,
     true,
     kTwoRunning0,
     {{Failed("Cam A", 1), Icon::Information}},
     true},
};

class MainWindowCommands : public ::testing::TestWithParam<CommandCase> {};

// The order of the first steps matters. The cameras are connected before Start(), which already
// starts the remembered one, and the file is read and the pane drawn on after Start() but before
// the command, so that the differences found later are the command's doing.
TEST_P(MainWindowCommands, LeaveTheWindowAsDesigned) {
    const CommandCase& c = GetParam();
    MainWindowFixture f;
    f.Connect(c.connected);
    f.Start(c.settings);
    const std::string fileAtStart = ReadBytes("Settings.txt");
    f.DrawIntoPane();
    c.command(f);

    EXPECT_EQ(f.MenuState(), c.state);
    EXPECT_EQ(f.form->CurrentCamera(), c.currentCamera);
    EXPECT_EQ(f.form->dspPreview->State() == QuartzTypeLib::State_Running, c.running);
    EXPECT_EQ(ReadBytes("Settings.txt"), c.file ? std::string(c.file) : fileAtStart);
    EXPECT_EQ(f.form->picSnapshot->Canvas().isNull(), c.paneCleared);

    // Messages are compared as plain strings so that a mismatch prints readable text. Information
    // is the one icon marked, with " (i)"; other icons are not told apart.
    std::vector<std::string> shown;
    for (const auto& message : f.toolkit->messages)
        shown.push_back(message.text + (message.icon == Icon::Information ? " (i)" : ""));
    std::vector<std::string> expected;
    for (const auto& message : c.messages) {
        std::string text = message.text;
        // The 5 is the length of "{dir}". One replacement is made, so a message can hold the
        // placeholder once.
        if (auto at = text.find("{dir}"); at != std::string::npos)
            text.replace(at, 5, f.directory.Path().string());
        expected.push_back(text + (message.icon == Icon::Information ? " (i)" : ""));
    }
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(f.toolkit->endedWith, -1) << "no unexpected failure";
}

// The what texts become parts of test names, so each must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, MainWindowCommands, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(MainWindowEvents, ARememberedCameraInUseElsewhereIsReportedAtStartUp) {
    MainWindowFixture f;
    // Planted before Start(), because the remembered camera is started there.
    f.graph->startFailures["Cam A"] = kBusy;
    f.Start(std::string(kTwoRunning0));
    EXPECT_EQ(f.MenuState(), "Cam A | Cam B / remove");
    EXPECT_EQ(f.graph->graphsAlive, 0) << "the busy camera's graph is released at once";
    EXPECT_EQ(ReadBytes("Settings.txt"), kTwoIdle);
    ASSERT_EQ(f.toolkit->messages.size(), 1u);
    EXPECT_EQ(f.toolkit->messages[0].text, Failed("Cam A", DSPreview::kStartFailed) + kBusyLine);
}

// What the user does between the unplugging and the camera's return, and whether the camera should
// then start by itself.
struct ReplugCase {
    const char* what;
    std::function<void(MainWindowFixture&)> meanwhile;  // after the unplug, before the return
    bool startsAgain;
};

class UnpluggedCamera : public ::testing::TestWithParam<ReplugCase> {};

// Cam A is unplugged while running and returns while its failure message is still open. It may
// start only after the message is closed, and not if the user has meanwhile started another camera
// or removed the list.
TEST_P(UnpluggedCamera, StartsAgainWhenItReturnsUnlessTheUserMovedOn) {
    MainWindowFixture f;
    f.Start(std::string(kTwoRunning0));
    // The device comes back while the failure message is still open.
    f.toolkit->onMessage = [&](const auto&) {
        // Cam A is still missing from this first list, so the notice must neither start anything
        // nor end the wait for it.
        f.helper->devices = {"Cam B"};
        f.helper->DevicesChanged();  // another camera came or went: nothing to do
        f.helper->devices = {"Cam A", "Cam B"};
        f.helper->DevicesChanged();
        EXPECT_EQ(f.form->CurrentCamera(), -1) << "nothing starts under the message";
    };
    // The cause matters: a failure with NoPicture does not make the window wait for the camera, as
    // a later test shows.
    ASSERT_TRUE(fakes::PostGraphError("gone", QuartzTypeLib::FailureCause::NotConnected));
    QCoreApplication::processEvents();
    ASSERT_EQ(f.toolkit->messages.size(), 1u);
    // Removed so that a later message would not play the unplugging and return a second time.
    f.toolkit->onMessage = nullptr;
    GetParam().meanwhile(f);

    // Processes events and returns as soon as camera 0 runs. Rows that expect no start use up the
    // whole two seconds, since an absence can only be shown by waiting.
    const bool started = QTest::qWaitFor([&] { return f.form->CurrentCamera() == 0; }, 2000);

    EXPECT_EQ(started, GetParam().startsAgain);
    if (GetParam().startsAgain) {
        EXPECT_EQ(f.MenuState(), "Cam A[x-] | Cam B / filter stop remove / snap / snap+save");
        EXPECT_EQ(ReadBytes("Settings.txt"), kTwoRunning0);
        // Still the one message from the unplugging: the automatic restart is silent.
        EXPECT_EQ(f.toolkit->messages.size(), 1u);
    }
    f.helper->DevicesChanged();  // a later plug-in starts nothing either way
    QCoreApplication::processEvents();
    EXPECT_EQ(f.toolkit->messages.size(), 1u);
}

const ReplugCase kReplugCases[] = {
    {"NothingDoneMeanwhile", [](MainWindowFixture&) {}, true},
    {"AnotherCameraStartedAndStopped",
     [](MainWindowFixture& f) {
         // Starting another camera ends the wait for good. Stopping it again leaves no camera
         // running, just as in the first row, yet Cam A must not start.
         f.ClickCamera(1);
         f.Click(MenuItem::Stop);
     },
     false},
    {"ListRemoved", [](MainWindowFixture& f) { f.Click(MenuItem::Remove); }, false},
};

INSTANTIATE_TEST_SUITE_P(Replug, UnpluggedCamera, ::testing::ValuesIn(kReplugCases),
                         [](const auto& info) { return std::string(info.param.what); });

// Two devices of one model are listed as "Cam A" and "Cam A #2". When the first is unplugged the
// other moves up to the plain name, so the name alone does not show that the camera is back.
TEST(MainWindowEvents, AnUnpluggedCameraWaitsForItselfNotForItsTwin) {
    MainWindowFixture f;
    f.helper->devices = {"Cam A", "Cam A #2"};
    f.Start(std::string("#FALSE#\r\n0\r\n\"Cam A\"\r\n"));
    ASSERT_TRUE(fakes::PostGraphError("gone", QuartzTypeLib::FailureCause::NotConnected));
    QCoreApplication::processEvents();
    ASSERT_EQ(f.form->CurrentCamera(), -1);

    // Its twin is listed under its name while it is away.
    f.helper->devices = {"Cam A"};
    f.helper->DevicesChanged();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.form->CurrentCamera(), -1) << "the twin is not taken for the camera";

    // Both names are listed again, and now camera 0 starts.
    f.helper->devices = {"Cam A", "Cam A #2"};
    f.helper->DevicesChanged();
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.form->CurrentCamera() == 0; }, 2000));
}

// The device never left the list, so a device notice is no sign that it works again, and starting
// it would risk a loop of failures and messages.
TEST(MainWindowEvents, ACameraThatFailedForAnotherReasonIsNotStartedByItself) {
    MainWindowFixture f;
    f.Start(std::string(kTwoRunning0));
    ASSERT_TRUE(fakes::PostGraphError("no frames", QuartzTypeLib::FailureCause::NoPicture));
    QCoreApplication::processEvents();
    f.helper->DevicesChanged();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.form->CurrentCamera(), -1);
}

TEST(MainWindowEvents, PinPagesAreShownWhileTheOptionIsSet) {
    MainWindowFixture f;
    f.Start(std::string("#TRUE#\r\n0\r\n\"Cam A\"\r\n"));
    // The helper logs the owner window's handle as a decimal number, which shows that the pages
    // belong to the main window.
    const std::string owner = std::to_string(toolkit::HandleOf(f.form.get()));
    EXPECT_EQ(f.helper->log, (std::vector<std::string>{"SetPin Capture", "ShowPages pin " + owner,
                                                       "Release pin"}));

    // The log grows over the whole test, so the entries from start-up are dropped. The option is
    // then switched off, and starting the same camera again must open no pages.
    f.helper->log.clear();
    f.Click(MenuItem::ConfigPin);
    f.Click(MenuItem::Stop);
    f.ClickCamera(0);
    EXPECT_TRUE(f.helper->log.empty());
}

TEST(MainWindowEvents, CameraPagesShowTheRunningCamerasFilter) {
    MainWindowFixture f;
    // Camera 1 is running, so the filter has to be Cam B's; a mistaken use of the first list entry
    // would log Cam A.
    f.Start(std::string(kTwoRunning1));
    f.Click(MenuItem::ConfigFilter);
    const std::string owner = std::to_string(toolkit::HandleOf(f.form.get()));
    EXPECT_EQ(f.helper->log,
              (std::vector<std::string>{"SetFilter Cam B", "ShowPages filter " + owner,
                                        "Release filter"}));
}

// A choice confirmed on the pages that the camera-settings file did not take is told with the
// file's path, as an unwritable Settings.txt is; the camera goes on running.
TEST(MainWindowEvents, APageChoiceThatCannotBeRememberedIsTold) {
    // Only a text handed to the fake helper and expected back in the message; nothing is written
    // there.
    const std::string file = "/home/user/.config/stillframe/cameras.ini";
    const struct {
        const char* pages;
        const char* settings;
        std::function<void(MainWindowFixture&)> open;
    } cases[] = {
        {"pin", "#TRUE#\r\n0\r\n\"Cam A\"\r\n", kNothing},  // shown as the camera starts
        {"filter", kTwoRunning0, [](MainWindowFixture& f) { f.Click(MenuItem::ConfigFilter); }},
    };
    // Each kind of page runs twice, once with an empty path, meaning the choice was remembered,
    // and once with the path of a file that did not take it.
    for (const auto& c : cases)
        for (const std::string& unsaved : {std::string(), file}) {
            SCOPED_TRACE(std::string(c.pages) + (unsaved.empty() ? ", remembered" : ", unsaved"));
            MainWindowFixture f;
            // Set before Start(), because with the option on the pin pages are shown while the
            // camera starts.
            f.helper->unsavedSettingsFile = unsaved;
            f.Start(std::string(c.settings));
            c.open(f);
            // Setting the pin or filter, showing the pages and releasing it make three entries.
            // Without this check the remembered case could pass although no pages had opened.
            ASSERT_EQ(f.helper->log.size(), 3u) << "the pages were shown";
            if (unsaved.empty()) {
                EXPECT_TRUE(f.toolkit->messages.empty());
            } else {
                ASSERT_EQ(f.toolkit->messages.size(), 1u);
                EXPECT_EQ(f.toolkit->messages[0].text,
                          "The camera settings could not be saved:\r\n\r\n" + file +
                              "\r\n\r\nThe camera keeps them only until it is started again.");
                EXPECT_EQ(f.toolkit->messages[0].icon, Icon::None);
            }
            EXPECT_EQ(f.form->CurrentCamera(), 0);
            EXPECT_EQ(f.form->dspPreview->State(), QuartzTypeLib::State_Running);
            EXPECT_EQ(f.toolkit->endedWith, -1);
        }
}

TEST(MainWindowEvents, ClosingStopsTheCameraUnloadsTheDialogAndWritesNothing) {
    MainWindowFixture f;
    f.Start(std::string(kTwoRunning0));
    // A cancelled dialog adds no camera but leaves the dialog object alive, so closing has
    // something to unload.
    f.AddCamera(std::nullopt);
    // QPointer turns null when its object is destroyed, so the check after closing does not touch
    // a dangling pointer.
    QPointer<Form2> dialog = f.form->AddDialog();
    ASSERT_TRUE(dialog);
    f.form->close();
    EXPECT_EQ(f.graph->graphsAlive, 0);
    EXPECT_FALSE(dialog);
    // Closing differs from Stop here: Stop would have written -1, and the camera would not start
    // next time.
    EXPECT_EQ(ReadBytes("Settings.txt"), kTwoRunning0) << "the next start-up starts camera 0 again";
}

TEST(MainWindowEvents, AFailedSaveSaysSoAndKeepsTheMenu) {
    MainWindowFixture f;
    f.Start(std::string(kTwoRunning0));
    std::filesystem::remove("Settings.txt");
    // A folder of the same name cannot be opened for writing, which makes the save fail even for a
    // user whom file permissions do not hold back. The folder inside keeps it from being empty, so
    // a plain remove would not clear it away either.
    std::filesystem::create_directories("Settings.txt/in-the-way");
    f.Click(MenuItem::Stop);
    // The camera has stopped although the file could not record it: a failed save does not undo
    // the command.
    EXPECT_EQ(f.MenuState(), "Cam A | Cam B / remove");
    ASSERT_EQ(f.toolkit->messages.size(), 1u);
    EXPECT_EQ(f.toolkit->messages[0].text, "The settings could not be saved:\r\n\r\n" +
                                               (f.directory.Path() / "Settings.txt").string() +
                                               "\r\n\r\nIt could not be written: Is a directory.");
    EXPECT_EQ(f.toolkit->endedWith, -1);
}

}  // namespace
}  // namespace apptest
