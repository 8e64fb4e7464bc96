// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Calls the GStreamer graph refuses, and objects that outlive their graph.
#include <gtest/gtest.h>

#include "platform/gst/cameras/CaptureFormats.h"
#include "tests/integration/GraphTestSupport.h"

using namespace graphtest;

namespace {

// The literals exceed the signed 32-bit range, so the casts turn them into the negative values
// that failed results have.
constexpr HRESULT VFW_E_INVALID_DIRECTION = static_cast<HRESULT>(0x80040208);
constexpr HRESULT VFW_E_NOT_STOPPED = static_cast<HRESULT>(0x80040224);
constexpr HRESULT VFW_E_NOT_IN_GRAPH = static_cast<HRESULT>(0x8004025F);

// Only a ComError becomes a result. Any other exception passes through and fails the test, and a
// call that returns normally counts as S_OK.
HRESULT ResultOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const ComError& e) {
        return e.Result();
    }
    return S_OK;
}

class GstConnection : public ::testing::Test {
protected:
    void SetUp() override { InstallBackend(); }

    // Asking the registered entry for its filter is what adds it to the graph. The name must be
    // registered, as the lookup is not checked for null.
    std::shared_ptr<IFilterInfo> Add(IMediaControl& graph, const char* name) {
        return FindRegistered(graph, name)->Filter();
    }
};

TEST_F(GstConnection, RefusedCallsRaiseTheirResults) {
    auto graph = CreateFilgraphManager();
    auto camera = Add(*graph, kTestCamera);
    auto decompressor = Add(*graph, "AVI Decompressor");
    auto renderer = Add(*graph, "Video Renderer");
    auto capture = FindPin(*camera, "Capture");
    auto xformIn = FindPin(*decompressor, "XForm In");
    auto vmrInput = FindPin(*renderer, "VMR Input0");
    // Kept alive for the whole test, so that its pin is refused for belonging to another graph and
    // not for having lost its own.
    auto other = CreateFilgraphManager();
    auto otherInput = FindPin(*Add(*other, "AVI Decompressor"), "XForm In");

    struct Case {
        const char* what;
        std::function<void()> call;
        HRESULT expected;
    };
    // The rows share one graph and run in order, each relying on the state left by those before.
    // The renderer row disconnects again so that the first connection can succeed, the next row
    // needs that connection in place, and the double disconnect leaves the capture pin free for
    // the last two.
    const Case cases[] = {
        {"input to output", [&] { xformIn->ConnectDirect(capture); }, VFW_E_INVALID_DIRECTION},
        {"raw YUY2 straight into the renderer, which takes the camera's formats",
         [&] { capture->ConnectDirect(vmrInput), capture->Disconnect(); }, S_OK},
        {"a pin of another graph", [&] { capture->ConnectDirect(otherInput); }, VFW_E_NOT_IN_GRAPH},
        {"no pin", [&] { capture->ConnectDirect(nullptr); }, E_POINTER},
        {"the first connection", [&] { capture->ConnectDirect(xformIn); }, S_OK},
        {"a connected pin again", [&] { capture->ConnectDirect(xformIn); },
         VFW_E_ALREADY_CONNECTED},
        {"disconnecting twice is harmless", [&] { capture->Disconnect(), capture->Disconnect(); },
         S_OK},
        {"no frame before the graph ran",
         [&] {
             std::int32_t size = 1 << 20;
             std::vector<std::uint8_t> buffer(static_cast<std::size_t>(size));
             QueryInterface<IBasicVideo2>(graph)->GetCurrentImage(size, buffer.data());
         },
         E_FAIL},
        {"no size without a renderer connected",
         [&] { QueryInterface<IBasicVideo2>(graph)->VideoWidth(); }, E_FAIL},
    };
    // A failed row does not end the loop, so one wrong result may bring further failures in the
    // rows that build on it.
    for (const Case& c : cases) EXPECT_EQ(ResultOf(c.call), c.expected) << c.what;
}

TEST_F(GstConnection, ARunningGraphKeepsItsConnectionsAndFormat) {
    Chain chain = BuildChain();
    chain.graph->Run();
    // The refusals below depend on the running state, so the test waits until the graph reports
    // it.
    ASSERT_TRUE(PollState(*chain.graph, State_Running));
    auto xformIn = FindPin(*chain.decompressor, "XForm In");
    EXPECT_EQ(ResultOf([&] { chain.capture->Disconnect(); }), VFW_E_NOT_STOPPED);
    // Looking the camera up still works while the graph runs; it is adding the filter that is
    // refused.
    EXPECT_EQ(ResultOf([&] { FindRegistered(*chain.graph, kTestCamera)->Filter(); }),
              VFW_E_NOT_STOPPED);
    EXPECT_EQ(ResultOf([&] {
                  // The test camera offers this format, so it is the running graph that causes the
                  // refusal.
                  gstplatform::ChooseFormat(chain.capture, {320, 240, 30, 1, "YUY2"});
              }),
              VFW_E_NOT_STOPPED);
    // This pin belongs to the decompressor and offers no camera formats, which gives a different
    // result from the refusals above.
    EXPECT_EQ(ResultOf([&] { gstplatform::OfferedFormats(xformIn); }), E_NOINTERFACE);
    chain.graph->Stop();
    ASSERT_TRUE(PollState(*chain.graph, State_Stopped));
    // The same call that was refused above now succeeds, which shows that only the running state
    // stood in its way.
    EXPECT_EQ(ResultOf([&] { chain.capture->Disconnect(); }), S_OK);
}

TEST_F(GstConnection, ObjectsOfAReleasedGraphKeepTheirNamesButDoNothing) {
    Chain chain = BuildChain();
    // This entry and the pin below are fetched while the graph exists, since nothing can be looked
    // up once it is released.
    auto registered = FindRegistered(*chain.graph, "Video Renderer");
    auto xformIn = FindPin(*chain.decompressor, "XForm In");
    // Drops the test's reference to the graph and to three of the filters, keeping just the camera
    // and its capture pin. The calls below then reach objects whose graph is gone.
    chain = Chain{nullptr, chain.camera, nullptr, nullptr, nullptr, chain.capture};
    EXPECT_EQ(chain.capture->Name(), "Capture");
    EXPECT_EQ(chain.camera->Name(), kTestCamera);
    EXPECT_EQ(registered->Name(), "Video Renderer");
    EXPECT_EQ(ResultOf([&] { chain.capture->Disconnect(); }), VFW_E_NOT_IN_GRAPH);
    // Both pins are valid objects from the same former graph, so the result is about the missing
    // graph and not about a null or foreign pin.
    EXPECT_EQ(ResultOf([&] { chain.capture->ConnectDirect(xformIn); }), VFW_E_NOT_IN_GRAPH);
    EXPECT_EQ(ResultOf([&] { registered->Filter(); }), VFW_E_NOT_IN_GRAPH);
}

}  // namespace
