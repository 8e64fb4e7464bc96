// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Every error code of the preview control from the path that sets it, the bounded waits for a
// graph state, and starts that fail part-way.
#include <algorithm>
#include <functional>
#include <set>

#include "platform/qt/WindowHandles.h"
#include "platform/toolkit/PlatformError.h"
#include "tests/preview/PreviewFixture.h"

namespace {

using Arrange = std::function<void(fakes::GraphScript&, DSPreview&)>;
using Act = std::function<bool(DSPreview&)>;

// One row of the error table. arrange puts the fake graph's script and the control in the starting
// state, act makes the single call under test, and the remaining fields are what must hold once
// act returns.
struct ErrorCase {
    const char* label;
    Arrange arrange;
    Act act;
    bool result;
    // Expected value of the control's Error afterwards. It is not 0 for every success: the rows
    // that set 42 beforehand show which calls clear an old error and which leave it.
    std::int16_t error;
    // Whether a graph remains after the call. The test derives three more expectations from it:
    // one live graph in the fake if true, and no live graph, no capture filter and state 0 if
    // false.
    bool graphKept;
};

void Nothing(fakes::GraphScript&, DSPreview&) {}
bool Start(DSPreview& p) {
    return p.StartCamera("USB Camera");
}
bool Pause(DSPreview& p) {
    return p.PauseCamera();
}
bool Resume(DSPreview& p) {
    return p.ResumeCamera();
}
bool Stop(DSPreview& p) {
    // The call yields nothing to compare, so the helper returns a fixed true. Stop rows are
    // therefore judged by Error and by what is left of the graph.
    p.StopCamera();
    return true;
}

// Starts the camera, then makes further changes to the graph's script.
Arrange Started(std::function<void(fakes::GraphScript&, DSPreview&)> then = Nothing) {
    // then is captured by copy because the returned function is stored in a table and runs long
    // after Started has returned. It runs after the start, so a fault it scripts hits only the
    // act: with getStateFailsFor = {1} the start still succeeds and the pause then fails with 300.
    return [then](fakes::GraphScript& s, DSPreview& p) {
        // A failed ASSERT leaves only this lambda, skipping then; the test body has to look for
        // the fatal failure itself.
        ASSERT_TRUE(p.StartCamera("USB Camera"));
        then(s, p);
    };
}

Arrange WithRegistry(std::vector<fakes::FilterSpec> registry) {
    // Replaces the whole registry instead of editing it, so a row expresses a missing filter by
    // leaving it out and a missing pin by giving a spec without it. It takes effect because
    // arrange runs before the start reads the registry.
    return [registry](fakes::GraphScript& s, DSPreview&) { s.registry = registry; };
}

const fakes::FilterSpec kCamera{"USB Camera", {"Capture"}};
// The decompressor and the converter both call their output pin "XForm Out", so refuseConnectFrom
// = {"XForm Out"} matches either one. The capture connection is not affected by it.
const fakes::FilterSpec kDecompressor{"AVI Decompressor", {"XForm In", "XForm Out"}};
const fakes::FilterSpec kConverter{"Color Space Converter", {"Input", "XForm Out"}};
const fakes::FilterSpec kRenderer{"Video Renderer", {"VMR Input0"}};

// Start errors from the build are the graph builder's result plus one. A missing decompressor is
// position 1 for the builder and Error 2 here; a renderer without "VMR Input0" is 102 there and
// 103 here. Pause and resume share 200 when there is no graph, but differ, 300 and 400, when the
// state cannot be read. Failures that surface later in the start, from the video size, the run or
// a handler, share 700.
const ErrorCase kErrorCases[] = {
    {"StartSucceeds", Nothing, Start, true, 0, true},
    {"CameraMissing", WithRegistry({kDecompressor, kConverter, kRenderer}), Start, false, 1, false},
    {"DecompressorMissing", WithRegistry({kCamera, kConverter, kRenderer}), Start, false, 2, false},
    {"ConverterMissing", WithRegistry({kCamera, kDecompressor, kRenderer}), Start, false, 3, false},
    {"RendererMissing", WithRegistry({kCamera, kDecompressor, kConverter}), Start, false, 4, false},
    {"NoXFormIn",
     WithRegistry({kCamera, {"AVI Decompressor", {"XForm Out"}}, kConverter, kRenderer}), Start,
     false, 101, false},
    {"NoInput",
     WithRegistry({kCamera, kDecompressor, {"Color Space Converter", {"XForm Out"}}, kRenderer}),
     Start, false, 102, false},
    {"NoVmrInput0", WithRegistry({kCamera, kDecompressor, kConverter, {"Video Renderer", {}}}),
     Start, false, 103, false},
    {"PauseWithoutGraph", Nothing, Pause, false, 200, false},
    {"ResumeWithoutGraph", Nothing, Resume, false, 200, false},
    {"PauseStateFails", Started([](auto& s, auto&) { s.getStateFailsFor = {1}; }), Pause, false,
     300, true},
    {"ResumeStateFails", Started([](auto& s, auto&) { s.getStateFailsFor = {2}; }), Resume, false,
     400, true},
    {"PauseSucceedsKeepingError", Started([](auto&, auto& p) { p.Error = 42; }), Pause, true, 42,
     true},
    {"ResumeSucceeds", Started([](auto&, auto& p) { p.Error = 42; }), Resume, true, 0, true},
    {"StartWhileRunning", Started(), Start, false, 500, true},
    {"StopSucceeds", Started([](auto&, auto& p) { p.Error = 42; }), Stop, true, 0, false},
    {"StopWithoutGraph", [](auto&, auto& p) { p.Error = 42; }, Stop, true, 42, false},
    {"ConnectionRefused", [](auto& s, auto&) { s.refuseConnectFrom = {"XForm Out"}; }, Start, false,
     700, false},
    {"VideoWidthZero", [](auto& s, auto&) { s.videoWidth = 0; }, Start, false, 700, false},
    {"VideoHeightNegative", [](auto& s, auto&) { s.videoHeight = -480; }, Start, false, 700, false},
    {"CameraBusy",
     [](auto& s, auto&) { s.runFails = static_cast<QuartzTypeLib::HRESULT>(0x800700AA); }, Start,
     false, 700, false},
    {"PinPropsHandlerThrows",
     [](auto&, DSPreview& p) {
         // The handler runs inside StartCamera, so its exception unwinds into a half-finished
         // start. The control has to turn it into a false result with 700 and release the graph;
         // an exception that reached the test would fail it.
         QObject::connect(&p, &DSPreview::ShowPinProps, [] {
             throw toolkit::PlatformError(0x80040200, "Helper", "property pages failed");
         });
     },
     Start, false, 700, false},
};

// The fixture already brings the test base class, so the parameter is added through
// WithParamInterface; TestWithParam would bring in a second one.
class ErrorCodeTest : public PreviewFixture, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorCodeTest, CodeComesFromItsPath) {
    const ErrorCase& c = GetParam();
    c.arrange(*script, *preview);
    // An ASSERT that fails inside arrange returns from arrange alone. Without this check the act
    // would run on a control that was never started and report a misleading second failure.
    if (HasFatalFailure()) return;

    // The act has to come first, since every check below reads the state it leaves.
    EXPECT_EQ(c.act(*preview), c.result);
    EXPECT_EQ(preview->Error, c.error);
    EXPECT_EQ(preview->HasGraph(), c.graphKept);
    // HasGraph is the control's own view, while graphsAlive is counted by the fake, so a graph
    // that was dropped but leaked shows up here. For StartWhileRunning the count of 1 also proves
    // that the refused start left no second graph behind.
    EXPECT_EQ(script->graphsAlive, c.graphKept ? 1 : 0);
    if (!c.graphKept) {
        EXPECT_EQ(preview->CaptureFilter(), nullptr);
        EXPECT_EQ(preview->State(), 0);
    }
}

// The label becomes part of the test's name, so labels must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Codes, ErrorCodeTest, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.label); });

// A start that fails after the control took the video window gives it back, returns to the idle
// look and says why on one log line.
TEST_F(PreviewFixture, FailedRunRestoresIdleLookAndLogsOneLine) {
    // The size must be set before ReadProperties, which takes the current height as the design
    // height. A successful start at this width would give 4800 * 0.75 = 3600 twips, so finding
    // 3000 later shows that the height was restored.
    preview->SetSizeTwips(4800, 3000);
    preview->ReadProperties(toolkit::PropertyBag{});
    script->runFails = static_cast<QuartzTypeLib::HRESULT>(0x800700AA);

    ::testing::internal::CaptureStderr();
    // Only the start lies between capture and release of stderr, so the line count below covers
    // nothing else.
    EXPECT_FALSE(preview->StartCamera(kCamera));
    const std::string logged = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(preview->Error, DSPreview::kStartFailed);
    const std::string owner = std::to_string(toolkit::HandleOf(preview.get()));
    // Run comes after the window has been given its owner and shown, so its failure has to undo
    // both. The window is hidden before the owner is cleared; the other way round it would briefly
    // be visible without an owner.
    EXPECT_EQ(LogSince(0, {"Run", "VideoWindow.Visible", "VideoWindow.Owner"}),
              (std::vector<std::string>{"VideoWindow.Owner=" + owner, "VideoWindow.Visible=-1",
                                        "Run", "VideoWindow.Visible=0", "VideoWindow.Owner=0"}));
    EXPECT_EQ(preview->HeightTwips(), 3000.0f);
    EXPECT_TRUE(BorderShown());
    // The teardown also has to take back the error handler, or the graph could still report to a
    // control that has given it up.
    EXPECT_FALSE(script->errorHandlerSet);
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(logged.rfind("stillframe: session: ", 0), 0u) << logged;
    EXPECT_NE(logged.find("USB Camera"), std::string::npos) << logged;
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;

    // The control is idle again: a new start works.
    script->runFails = QuartzTypeLib::S_OK;
    EXPECT_TRUE(preview->StartCamera(kCamera));
}

// A ShowPinProps handler that stops the camera leaves a graph with no video window to stop.
TEST_F(PreviewFixture, StopBeforeVideoWindowWasTakenSkipsTheWindow) {
    // The signal is raised from within StartCamera, so StopCamera re-enters the control while the
    // start is still on the stack. The start must notice that its graph has gone and end as failed
    // instead of going on with it.
    QObject::connect(preview.get(), &DSPreview::ShowPinProps, [this] { preview->StopCamera(); });

    EXPECT_FALSE(preview->StartCamera(kCamera));

    EXPECT_EQ(preview->Error, DSPreview::kStartFailed);
    // The exact match also shows that the failing start does not stop the graph a second time
    // after the handler has done so.
    EXPECT_EQ(LogSince(0, {"Stop", "VideoWindow."}), std::vector<std::string>{"Stop"});
    EXPECT_FALSE(preview->HasGraph());
    EXPECT_EQ(script->graphsAlive, 0);
}

// One wait for a graph state: how the graph behaves once the change is requested, and how the call
// must end.
struct WaitCase {
    const char* label;
    bool pauseFirst;      // resuming needs a paused graph
    int pollsToComplete;  // after the change the act makes; -1 never completes
    // States whose query fails. The rows use 0 for stopped; the error table above uses 1 for the
    // pause and 2 for the resume.
    std::set<std::int32_t> failingStates;
    Act act;
    bool result;
    std::int16_t error;
    // The exact log entry that each poll must leave, argument included: 16 while pausing or
    // resuming, 40 while stopping.
    const char* poll;
    bool graphKept;
};

// A pause or resume that times out fails but keeps the graph, so the caller can still stop it. A
// stop succeeds with Error 0 even if the stopped state is never reached or cannot be read, because
// the graph is released either way.
const WaitCase kWaitCases[] = {
    {"PauseCompletesAfterPolls", false, 3, {}, Pause, true, 0, "GetState 16", true},
    {"PauseNeverCompletes", false, -1, {}, Pause, false, 300, "GetState 16", true},
    {"ResumeCompletesAfterPolls", true, 3, {}, Resume, true, 0, "GetState 16", true},
    {"ResumeNeverCompletes", true, -1, {}, Resume, false, 400, "GetState 16", true},
    {"StopCompletesAfterPolls", false, 3, {}, Stop, true, 0, "GetState 40", false},
    {"StopNeverCompletes", false, -1, {}, Stop, true, 0, "GetState 40", false},
    {"StopStateFails", false, 0, {0}, Stop, true, 0, "GetState 40", false},
};

class StateWaitTest : public PreviewFixture, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(StateWaitTest, WaitEndsAndReportsItsOutcome) {
    const WaitCase& c = GetParam();
    ASSERT_TRUE(preview->StartCamera(kCamera));
    if (c.pauseFirst) {
        // This pause has to finish before the script is slowed down below, otherwise the resume
        // under test would have no paused graph to start from.
        ASSERT_TRUE(preview->PauseCamera());
    }
    // Marks the end of the log after the start and the preparatory pause, so that only the act's
    // own polls are examined.
    const std::size_t mark = script->log.size();
    script->pollsToComplete = c.pollsToComplete;
    script->getStateFailsFor = c.failingStates;
    if (c.pollsToComplete < 0) {
        // A short bound, and polls that take their time as a hanging camera's do.
        DSPreviewTesting::SetStateWaitLimit(*preview, std::chrono::milliseconds(100));
        script->pollsTakeTheirTimeout = true;
    }

    EXPECT_EQ(c.act(*preview), c.result);
    EXPECT_EQ(preview->Error, c.error);
    EXPECT_EQ(preview->HasGraph(), c.graphKept);
    const auto polls = LogSince(mark, {"GetState"});
    // The loop below would pass without checking anything if there were no polls.
    ASSERT_FALSE(polls.empty());
    for (const auto& poll : polls) EXPECT_EQ(poll, c.poll);
    if (c.pollsToComplete > 0) {
        // Three unfinished polls are followed by the one that sees the change complete, which
        // makes four entries. Rows with -1 are left out because their number of polls depends on
        // the time limit.
        EXPECT_EQ(polls.size(), std::size_t(c.pollsToComplete) + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Waits, StateWaitTest, ::testing::ValuesIn(kWaitCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
