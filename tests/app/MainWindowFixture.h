// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A main window on the in-memory graph, the recording toolkit and the recording helper
// component, started in a fresh temporary directory. Cameras named in `connected` are the ones
// the graph finds; the others fail to start as an unplugged camera does.

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <memory>
#include <optional>

#include "app/Form1.h"
#include "app/Form2.h"
#include "app/SnapshotPane.h"
#include "preview/DSPreview.h"
#include "tests/app/AppTestSupport.h"
#include "tests/doubles/FakeGraph.h"
#include "tests/doubles/RecordingToolkit.h"

namespace apptest {

class MainWindowFixture {
public:
    MainWindowFixture() {
        graph->registry = fakes::StandardRegistry({"Cam A", "Cam B", "Test Pattern Camera"});
        fakes::InstallFakeGraph(graph);
        helper->devices = {"Cam A", "Cam B", "Test Pattern Camera", "Cam \"Pro\""};
        fakes::InstallFakeHelper(helper);
    }
    ~MainWindowFixture() { form.reset(); }

    // The cameras that start from now on.
    void Connect(const std::vector<std::string>& cameras) {
        graph->registry = fakes::StandardRegistry(cameras);
    }

    // Writes Settings.txt (none for nullopt), then creates the window and runs its start-up.
    void Start(const std::optional<std::string>& settings) {
        if (settings) WriteBytes("Settings.txt", *settings);
        form = std::make_unique<Form1>();
        form->Load();
    }

    void Click(app::MenuItem item) { form->Menu().Action(item)->trigger(); }
    void ClickCamera(std::int16_t index) { form->Menu().CameraAction(index)->trigger(); }

    // "Add new camera...", choosing `device` in the dialog, or cancelling it for nullopt.
    void AddCamera(const std::optional<std::string>& device) {
        QTimer::singleShot(0, form.get(), [this, device] {
            Form2* dialog = form->AddDialog();
            if (!device) {
                dialog->cmdCancel->click();
                return;
            }
            auto found =
                dialog->lstFilters->findItems(QString::fromStdString(*device), Qt::MatchExactly);
            ASSERT_FALSE(found.isEmpty()) << *device;
            dialog->lstFilters->setCurrentItem(found.front());
            dialog->cmdOk->click();
        });
        Click(app::MenuItem::AddNew);
    }

    // Something drawn into the snapshot pane, to see whether a command clears it.
    void DrawIntoPane() {
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::red);
        form->picSnapshot->DrawStretched(image);
    }

    // Camera items, then the fixed items, then the snapshot buttons when enabled.
    std::string MenuState() const {
        std::string state = DumpCameras(form->Menu()) + " / " + DumpFixed(form->Menu());
        if (form->cmdSnap->isEnabled()) state += " / snap";
        if (form->cmdSnapSave->isEnabled()) state += " / snap+save";
        return state;
    }

    TempDirectory directory;
    std::shared_ptr<fakes::RecordingToolkit> toolkit = fakes::InstallRecordingToolkit();
    std::shared_ptr<fakes::GraphScript> graph = std::make_shared<fakes::GraphScript>();
    std::shared_ptr<fakes::HelperScript> helper = std::make_shared<fakes::HelperScript>();
    std::unique_ptr<Form1> form;
};

}  // namespace apptest
