// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The graph builder on the in-memory graph: which filters are added, which instance becomes the
// capture filter, which pins are joined, and the result for every way the build can end.
#include <gtest/gtest.h>

#include <algorithm>

#include "session/GraphBuilder.h"
#include "tests/doubles/FakeGraph.h"

namespace {

using fakes::FilterSpec;

const FilterSpec kDecompressor{"AVI Decompressor", {"XForm In", "XForm Out"}};
const FilterSpec kConverter{"Color Space Converter", {"Input", "XForm Out"}};
const FilterSpec kRenderer{"Video Renderer", {"VMR Input0"}};
// Appended to the camera name, so "USB Camera" gives "USB Camera~Capture|AVI Decompressor|Color
// Space Converter|Video Renderer". A bar separates filter positions, and a tilde separates a
// filter's name from the pin it must have.
const std::string kChain = "~Capture|AVI Decompressor|Color Space Converter|Video Renderer";
// Each entry joins an output pin to an input pin of neighbouring positions: entry 0 links filters
// 0 and 1, entry 1 links 1 and 2, entry 2 links 2 and 3.
const std::string kConnections = "Capture~XForm In|XForm Out~Input|XForm Out~VMR Input0";

// One build, given by the camera name and the registered filters, together with everything it must
// leave behind, including what remains of a build that ends early.
struct BuildCase {
    const char* label;
    std::string cameraName;
    std::vector<FilterSpec> registry;
    // -1 means the graph is complete. A value from 0 is the position of the first filter not
    // found, so a missing converter gives 2; a value from 100 is 100 plus the index of the failed
    // connection, so a renderer without its input pin gives 102.
    std::int16_t result;
    // Filters added before a failure stay in the graph, so this may be only the beginning of the
    // chain. Names keep the spelling of the registry, not that of the request.
    std::vector<std::string> added;  // instances added to the graph, in order
    std::string captureFilter;       // its name, "" for none
    // Empty with a result of 100 means that a pin was already missing when the first connection
    // was looked up, so no connect was attempted.
    std::string firstConnect;        // the first connect made, "" for none
    // Goes with the first connection, not with success: a build that fails at the renderer with
    // 102 has already raised it.
    bool pinPropsRaised;
};

const std::vector<std::string> kAllAdded = {"USB Camera", "AVI Decompressor",
                                            "Color Space Converter", "Video Renderer"};
const char* const kCaptureConnect = "ConnectDirect Capture>XForm In";

// Names match regardless of letter case, but spaces count. Every matching camera is added, and the
// last one with the wanted pin becomes the capture filter, while a decompressor registered twice
// is added once. In the bar cases "Left" takes position 0 without naming a pin, so there is no
// capture filter, and connection 0 then runs from "Left" to "Right", which has no "XForm In",
// giving 100.
const BuildCase kBuildCases[] = {
    {"ExactName", "USB Camera", fakes::StandardRegistry({"USB Camera"}), -1, kAllAdded,
     "USB Camera", kCaptureConnect, true},
    {"LetterCaseOfCameraAndPin",
     "usb CAMERA",
     {{"USB Camera", {"capture"}}, kDecompressor, kConverter, kRenderer},
     -1,
     kAllAdded,
     "USB Camera",
     "ConnectDirect capture>XForm In",
     true},
    {"LeadingSpace", " USB Camera", fakes::StandardRegistry({"USB Camera"}), 0, {}, "", "", false},
    {"TrailingSpace", "USB Camera ", fakes::StandardRegistry({"USB Camera"}), 0, {}, "", "", false},
    {"EmptyName", "", fakes::StandardRegistry({"USB Camera"}), 0, {}, "", "", false},
    {"TwoCamerasOfTheSameName",
     "USB Camera",
     {{"USB Camera", {"Capture"}},
      {"usb camera", {"CAPTURE"}},
      kDecompressor,
      kConverter,
      kRenderer},
     -1,
     {"USB Camera", "usb camera", "AVI Decompressor", "Color Space Converter", "Video Renderer"},
     "usb camera",
     "ConnectDirect CAPTURE>XForm In",
     true},
    {"CameraWithoutCapturePin",
     "USB Camera",
     {{"USB Camera", {"Still"}}, kDecompressor, kConverter, kRenderer},
     0,
     {"USB Camera"},
     "",
     "",
     false},
    {"ScanGoesOnPastCameraWithoutCapturePin",
     "USB Camera",
     {{"USB Camera", {"Still"}}, {"usb camera", {"Capture"}}, kDecompressor, kConverter, kRenderer},
     -1,
     {"USB Camera", "usb camera", "AVI Decompressor", "Color Space Converter", "Video Renderer"},
     "usb camera",
     kCaptureConnect,
     true},
    {"DecompressorRegisteredTwice",
     "USB Camera",
     {{"USB Camera", {"Capture"}},
      kDecompressor,
      {"avi decompressor", {"xform in", "xform out"}},
      kConverter,
      kRenderer},
     -1,
     kAllAdded,
     "USB Camera",
     kCaptureConnect,
     true},
    {"DecompressorMissing",
     "USB Camera",
     {{"USB Camera", {"Capture"}}, kConverter, kRenderer},
     1,
     {"USB Camera"},
     "USB Camera",
     "",
     false},
    {"ConverterMissing",
     "USB Camera",
     {{"USB Camera", {"Capture"}}, kDecompressor, kRenderer},
     2,
     {"USB Camera", "AVI Decompressor"},
     "USB Camera",
     "",
     false},
    {"RendererMissing",
     "USB Camera",
     {{"USB Camera", {"Capture"}}, kDecompressor, kConverter},
     3,
     {"USB Camera", "AVI Decompressor", "Color Space Converter"},
     "USB Camera",
     "",
     false},
    {"RendererWithoutVmrInput0",
     "USB Camera",
     {{"USB Camera", {"Capture"}}, kDecompressor, kConverter, {"Video Renderer", {"Input0"}}},
     102,
     kAllAdded,
     "USB Camera",
     kCaptureConnect,
     true},
    // "~" cuts the name: "Preview" becomes the pin looked for, "Capture" is ignored, and the
    // connection then lacks the camera's "Capture" pin.
    {"TildeInNameLeavesNoCapturePin",
     "USB Camera~Preview",
     {{"USB Camera~Preview", {"Capture"}},
      {"USB Camera", {"Preview"}},
      kDecompressor,
      kConverter,
      kRenderer},
     100,
     kAllAdded,
     "USB Camera",
     "",
     false},
    {"TildeInNameNamesThePin",
     "USB Camera~Preview",
     {{"USB Camera", {"Preview", "Capture"}}, kDecompressor, kConverter, kRenderer},
     -1,
     kAllAdded,
     "USB Camera",
     kCaptureConnect,
     true},
    // "|" splits the name into two filter positions and moves every later one.
    {"BarInNameMovesPositions",
     "Left|Right",
     {{"Left", {"Capture"}}, kDecompressor, kConverter, kRenderer},
     1,
     {"Left"},
     "",
     "",
     false},
    {"BarInNameMovesConnections",
     "Left|Right",
     {{"Left", {"Capture"}}, {"Right", {"Capture"}}, kDecompressor, kConverter, kRenderer},
     100,
     {"Left", "Right", "AVI Decompressor", "Color Space Converter", "Video Renderer"},
     "",
     "",
     false},
};

// Runs the builder directly on the fake graph, without the preview control. Build prepares the
// registry and makes the call; the tests then read the fake's log, the last graph's filters and
// the returned capture filter.
class GraphBuilderTest : public ::testing::TestWithParam<BuildCase> {
protected:
    void SetUp() override {
        // A fresh script for each test, so the log holds only that test's build.
        script = std::make_shared<fakes::GraphScript>();
        fakes::InstallFakeGraph(script);
    }

    std::int16_t Build(const std::string& cameraName, const std::vector<FilterSpec>& registry) {
        script->registry = registry;
        graph = QuartzTypeLib::CreateFilgraphManager();
        // The camera name is put in front of the chain unescaped, which is why a tilde or a bar
        // inside the name changes how the whole chain is read.
        return session::BuildGraph(graph, cameraName + kChain, kConnections, captureFilter,
                                   [this](const std::shared_ptr<QuartzTypeLib::IPinInfo>& pin) {
                                       // The callback writes to the same log as the fake's
                                       // connects, so its place between them can be checked.
                                       script->log.push_back("ShowPinProps " + pin->Name());
                                   });
    }

    std::shared_ptr<fakes::GraphScript> script;
    // Held by the fixture so that the graph is still there when the test examines it after Build
    // has returned.
    std::shared_ptr<QuartzTypeLib::IMediaControl> graph;
    // Starts out null for each test and is filled in by the builder; it stays null if no filter
    // qualifies.
    std::shared_ptr<QuartzTypeLib::IFilterInfo> captureFilter;
};

TEST_P(GraphBuilderTest, ResultFiltersAndConnections) {
    const BuildCase& c = GetParam();
    // Has to run first: the graph, the log and the capture filter read below all come from this
    // call.
    EXPECT_EQ(Build(c.cameraName, c.registry), c.result);

    EXPECT_EQ(fakes::LastGraph()->filterNames, c.added);
    // The null check turns "no capture filter" into the empty name that the table uses for it.
    EXPECT_EQ(captureFilter ? captureFilter->Name() : "", c.captureFilter);
    auto connect = std::find_if(script->log.begin(), script->log.end(), [](const std::string& e) {
        return e.rfind("ConnectDirect", 0) == 0;
    });
    // The log may hold no connect at all, so the end iterator is tested before it is read.
    EXPECT_EQ(connect == script->log.end() ? "" : *connect, c.firstConnect);
    // Counting instead of searching also catches handlers that are called more than once in a
    // build.
    EXPECT_EQ(std::count_if(script->log.begin(), script->log.end(),
                            [](const std::string& e) { return e.rfind("ShowPinProps", 0) == 0; }),
              c.pinPropsRaised ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, GraphBuilderTest, ::testing::ValuesIn(kBuildCases),
                         [](const auto& info) { return std::string(info.param.label); });

// The handlers get the capture pin while it is connected; it is then connected afresh.
TEST_F(GraphBuilderTest, CapturePinIsShownBetweenConnectAndReconnect) {
    ASSERT_EQ(Build("USB Camera", fakes::StandardRegistry({"USB Camera"})), -1);

    std::vector<std::string> calls;
    // Leaves out the "Filter " entries, so the comparison covers only the work on pins.
    for (const auto& entry : script->log)
        if (entry.rfind("Filter ", 0) != 0) calls.push_back(entry);
    // Only the capture pin is connected twice. The two later connections are made once each, after
    // the reconnect, so whatever a handler does to the capture pin happens before the rest of the
    // chain is joined.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "ConnectDirect Capture>XForm In",
                         "ShowPinProps Capture",
                         "Disconnect Capture",
                         "ConnectDirect Capture>XForm In",
                         "ConnectDirect XForm Out>Input",
                         "ConnectDirect XForm Out>VMR Input0",
                     }));
}

}  // namespace
