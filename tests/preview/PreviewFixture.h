// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A preview control on the in-memory graph and the recording toolkit (15 twips per pixel), loaded
// from an empty property store as a form loads it. The registry lists one camera, kCamera, and
// the standard filters.

#include <gtest/gtest.h>

#include <QFrame>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/PropertyBag.h"
#include "preview/DSPreview.h"
#include "tests/doubles/FakeGraph.h"
#include "tests/doubles/RecordingToolkit.h"
#include "tests/seams/DSPreviewTesting.h"

class PreviewFixture : public ::testing::Test {
protected:
    static constexpr const char* kCamera = "USB Camera";

    void SetUp() override {
        toolkit = fakes::InstallRecordingToolkit();
        script = std::make_shared<fakes::GraphScript>();
        script->registry = fakes::StandardRegistry({kCamera});
        fakes::InstallFakeGraph(script);
        preview = std::make_unique<DSPreview>();
        preview->ReadProperties(toolkit::PropertyBag{});
    }

    void TearDown() override { preview.reset(); }

    // The log entries from index `from` on that start with one of `prefixes`.
    std::vector<std::string> LogSince(std::size_t from,
                                      const std::vector<std::string>& prefixes) const {
        std::vector<std::string> picked;
        for (std::size_t i = from; i < script->log.size(); ++i)
            for (const auto& prefix : prefixes)
                if (script->log[i].rfind(prefix, 0) == 0) {
                    picked.push_back(script->log[i]);
                    break;
                }
        return picked;
    }

    bool BorderShown() const { return !preview->findChild<QFrame*>("shpBorder")->isHidden(); }

    std::shared_ptr<fakes::RecordingToolkit> toolkit;
    std::shared_ptr<fakes::GraphScript> script;
    std::unique_ptr<DSPreview> preview;
};

// The control with its camera running, the graph errors it raises collected as "code reason".
// A graph counts as sending no picture after kNoPictureLimit by the fake graph's clock.
class GraphErrorTest : public PreviewFixture {
protected:
    static constexpr std::chrono::milliseconds kNoPictureLimit{1000};

    void SetUp() override {
        PreviewFixture::SetUp();
        DSPreviewTesting::SetNoPictureLimit(*preview, kNoPictureLimit);
        QObject::connect(preview.get(), &DSPreview::GraphError,
                         [this](int code, const QString& reason) {
                             reported.push_back(std::to_string(code) + " " + reason.toStdString());
                         });
        ASSERT_TRUE(preview->StartCamera(kCamera));
    }
    std::vector<std::string> reported;
};
