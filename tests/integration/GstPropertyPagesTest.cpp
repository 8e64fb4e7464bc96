// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The camera's property pages on the real graph: modal Qt dialogs driven by a timer as a user
// would, values applied live, choices remembered per camera in a new graph.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QListWidget>
#include <QSlider>
#include <QTimer>
#include <QWidget>
#include <filesystem>

#include "platform/gst/graph/GraphObjects.h"
#include "platform/helper/Helper.h"
#include "platform/qt/WindowHandles.h"
#include "tests/integration/GraphTestSupport.h"
#include "tests/seams/GstTesting.h"

using namespace graphtest;

namespace {

// Each test queues its user's actions with WhenPageOpens and only then calls ShowPages, which
// returns once the dialog is closed. The actions therefore run while the test's body waits inside
// ShowPages, so they may capture its locals by reference, and results are checked after it
// returns.
class GstPropertyPages : public ::testing::Test {
protected:
    void SetUp() override {
        InstallBackend();
        owner.resize(400, 300);
        owner.show();
    }

    // Runs `user` on the page once it is open.
    static void WhenPageOpens(std::function<void(QDialog&)> user) {
        // The timer fires only once an event loop runs, so it has to be queued before the blocking
        // ShowPages call. `user` is captured by copy because this function has returned by then.
        QTimer::singleShot(0, [user] {
            // The timer may fire before the dialog is up, hence the wait. A failed ASSERT leaves
            // only this lambda: `user` is then not run.
            ASSERT_TRUE(WaitFor([] { return QApplication::activeModalWidget() != nullptr; }));
            user(*qobject_cast<QDialog*>(QApplication::activeModalWidget()));
        });
    }

    // Reads the value from the pipeline's element, not from the page or the settings, so it shows
    // what was really applied. Sliders count in thousandths: 600 on the slider is 0.6 here.
    static double Brightness(const Chain& chain) {
        auto& info = dynamic_cast<gstplatform::FilterInfo&>(*chain.camera);
        GstElement* balance = info.Instance()->Source()->ColorBalanceElement();
        double value = 0;
        g_object_get(balance, "brightness", &value, nullptr);
        return value;
    }

    // The -I block at the bottom left of the bars: dark blue, lighter with more brightness.
    static int LowerLeftBlue(const Chain& chain) {
        QImage frame = CurrentImage(*QueryInterface<IBasicVideo2>(chain.graph));
        // Ten pixels in from both edges, so row 470 of a 480-line frame.
        return qBlue(frame.pixel(10, frame.height() - 10));
    }

    // A member, so that its handle names a living window through every ShowPages of a test.
    QWidget owner;
};

TEST_F(GstPropertyPages, TheControlsPageAdjustsThePictureLiveAndRemembersOnOk) {
    Chain chain = BuildChain();
    chain.graph->Run();
    // LowerLeftBlue reads the newest frame, so one must have arrived before the baseline is taken.
    ASSERT_TRUE(WaitFor([&] { return gstplatform::HasFrame(chain.graph); }));
    const int blueBefore = LowerLeftBlue(chain);

    auto page = Helper::CreateFilterPropertyPage();
    page->SetFilter(chain.camera);
    bool brighterWhileOpen = false;
    QStringList controls;
    WhenPageOpens([&](QDialog& dialog) {
        for (auto* slider : dialog.findChildren<QSlider*>()) controls << slider->objectName();
        dialog.findChild<QSlider*>("brightness")->setValue(600);
        // Waited for while the dialog is still open, as after accept() it would no longer prove a
        // live change. The result is stored, not asserted, because an ASSERT here would return
        // before accept() and leave ShowPages blocked.
        brighterWhileOpen = WaitFor([&] { return LowerLeftBlue(chain) > blueBefore + 60; });
        dialog.accept();
    });
    page->ShowPages(toolkit::HandleOf(&owner));

    EXPECT_EQ(controls, QStringList({"brightness", "contrast", "saturation", "hue"}));
    EXPECT_TRUE(brighterWhileOpen);
    EXPECT_DOUBLE_EQ(Brightness(chain), 0.6);
    // The settings keep the slider's own integer under the slider's object name, not the element's
    // 0.6.
    EXPECT_EQ(Profiles().Read(kTestCamera).controls.at("brightness"), 600);
    EXPECT_EQ(page->UnsavedSettingsFile(), "");
}

TEST_F(GstPropertyPages, CancelPutsTheOpeningValuesBackAndRemembersNothing) {
    Chain chain = BuildChain();
    auto page = Helper::CreateFilterPropertyPage();
    page->SetFilter(chain.camera);
    double duringPage = 0;
    WhenPageOpens([&](QDialog& dialog) {
        dialog.findChild<QSlider*>("hue")->setValue(-300);
        auto& info = dynamic_cast<gstplatform::FilterInfo&>(*chain.camera);
        // Read before reject(): without proof that -300 arrived as -0.3, the final 0.0 could also
        // come from a page that applied nothing.
        g_object_get(info.Instance()->Source()->ColorBalanceElement(), "hue", &duringPage, nullptr);
        dialog.reject();
    });
    page->ShowPages(toolkit::HandleOf(&owner));
    EXPECT_DOUBLE_EQ(duringPage, -0.3);
    // Starts away from the expected 0.0, so a property that was not read cannot pass.
    double hue = 1;
    g_object_get(dynamic_cast<gstplatform::FilterInfo&>(*chain.camera)
                     .Instance()
                     ->Source()
                     ->ColorBalanceElement(),
                 "hue", &hue, nullptr);
    EXPECT_DOUBLE_EQ(hue, 0.0);
    EXPECT_TRUE(Profiles().Read(kTestCamera).controls.empty());
}

TEST_F(GstPropertyPages, TheFormatPageSetsWhatThePinNegotiatesAndANewGraphRemembersIt) {
    QStringList listed;
    // The page is shown from within BuildChain, while the graph is still being put together. The
    // choice thus decides the negotiation, and the width is 320 even before Run.
    Chain chain = BuildChain(kTestCamera, [&](const std::shared_ptr<IPinInfo>& pin) {
        auto page = Helper::CreatePinPropertyPage();
        page->SetPin(pin);
        WhenPageOpens([&](QDialog& dialog) {
            auto* formats = dialog.findChild<QListWidget*>("formats");
            for (int row = 0; row < formats->count(); ++row) listed << formats->item(row)->text();
            EXPECT_EQ(formats->currentItem()->text(), "640 x 480, 30 fps, YUY2");
            // `listed` was filled in row order, so an index in it is also the row in the widget.
            formats->setCurrentRow(int(listed.indexOf("320 x 240, 30 fps, YUY2")));
            dialog.accept();
        });
        page->ShowPages(toolkit::HandleOf(&owner));
    });
    EXPECT_TRUE(listed.contains("1280 x 720, 30 fps, MJPEG"));
    auto video = QueryInterface<IBasicVideo2>(chain.graph);
    EXPECT_EQ(video->VideoWidth(), 320);
    chain.graph->Run();
    ASSERT_TRUE(WaitFor([&] { return gstplatform::HasFrame(chain.graph); }));
    EXPECT_EQ(CurrentImage(*video).width(), 320);

    // Remembered together with a control value: both come back in a new graph.
    Profiles().WriteControls(kTestCamera, {{"saturation", -1000}});
    // Lets go of the first graph before the next is built, so that what comes back is read from
    // the settings and not from a camera still in use.
    chain = {};
    // No page is shown this time: with nothing remembered the width would be 640.
    Chain next = BuildChain();
    EXPECT_EQ(QueryInterface<IBasicVideo2>(next.graph)->VideoWidth(), 320);
    double saturation = 1;
    g_object_get(dynamic_cast<gstplatform::FilterInfo&>(*next.camera)
                     .Instance()
                     ->Source()
                     ->ColorBalanceElement(),
                 "saturation", &saturation, nullptr);
    // Saturation is neutral at 1, so the stored -1000 takes it to 1 - 1 = 0.
    EXPECT_DOUBLE_EQ(saturation, 0.0);
}

// A settings file the user made read-only is left as it is: each page's confirmed choice applies
// to the running camera, and the page names the file it could not write.
TEST_F(GstPropertyPages, AReadOnlySettingsFileIsKeptAndReported) {
    const std::string path = Profiles().FilePath();
    // An entry for another camera only: the test camera has nothing remembered, and a write would
    // show as changed bytes.
    const QByteArray kept = "[Other%20Camera]\nformat=640x480@30/1:YUY2\n";
    {
        // Closed at the end of this block, which flushes the text before the file is made
        // read-only.
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kept);
    }
    using std::filesystem::perms;
    const perms readOnly = perms::owner_read | perms::group_read | perms::others_read;
    std::filesystem::permissions(path, readOnly);

    // Neither a path nor empty, so a callback that never ran fails the check below.
    std::string pinPageUnsaved = "not asked";
    Chain chain = BuildChain(kTestCamera, [&](const std::shared_ptr<IPinInfo>& pin) {
        auto page = Helper::CreatePinPropertyPage();
        page->SetPin(pin);
        WhenPageOpens([](QDialog& dialog) {
            auto* formats = dialog.findChild<QListWidget*>("formats");
            formats->setCurrentItem(
                formats->findItems("320 x 240, 30 fps, YUY2", Qt::MatchExactly).front());
            dialog.accept();
        });
        page->ShowPages(toolkit::HandleOf(&owner));
        pinPageUnsaved = page->UnsavedSettingsFile();
    });
    EXPECT_EQ(pinPageUnsaved, path);
    EXPECT_EQ(QueryInterface<IBasicVideo2>(chain.graph)->VideoWidth(), 320);

    auto page = Helper::CreateFilterPropertyPage();
    page->SetFilter(chain.camera);
    // One page is shown twice. Cancelling comes first and has nothing to save, so no file is
    // named; confirming then names it. This order also leaves 0.6 applied for the check after the
    // loop.
    for (bool confirm : {false, true}) {
        WhenPageOpens([confirm](QDialog& dialog) {
            dialog.findChild<QSlider*>("brightness")->setValue(600);
            confirm ? dialog.accept() : dialog.reject();
        });
        page->ShowPages(toolkit::HandleOf(&owner));
        EXPECT_EQ(page->UnsavedSettingsFile(), confirm ? path : "") << "confirmed: " << confirm;
    }
    EXPECT_DOUBLE_EQ(Brightness(chain), 0.6);

    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), kept);
    // Replacing a file by renaming another over it needs write access to the folder, not to the
    // file, so the mode is checked along with the content.
    EXPECT_EQ(std::filesystem::status(path).permissions(), readOnly);
}

TEST_F(GstPropertyPages, ADamagedSettingsFileIsIgnored) {
    const char* files[] = {
        // Values that do not parse.
        "[Test%20Pattern%20Camera]\nformat=9999x1@0/0:??\ncontrols\\brightness=bright\n"
        "controls\\no%20such=5\n",
        // A format the camera does not offer.
        "[Test%20Pattern%20Camera]\nformat=641x480@30/1:YUY2\n",
        // Not a settings file at all.
        "\x01\xff[[[\n=\n\xfe",
    };
    for (const char* text : files) {
        SCOPED_TRACE(text);
        QFile file(QString::fromStdString(Profiles().FilePath()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        // `file` lives until the end of the iteration, so without this the text could still sit in
        // its buffer when BuildChain reads the settings.
        file.close();
        Chain chain = BuildChain();
        EXPECT_EQ(QueryInterface<IBasicVideo2>(chain.graph)->VideoWidth(), 640);
        chain.graph->Run();
        EXPECT_TRUE(WaitFor([&] { return gstplatform::HasFrame(chain.graph); }));
        EXPECT_DOUBLE_EQ(Brightness(chain), 0.0);
    }
}

TEST_F(GstPropertyPages, PagesRefuseWhatIsNotACamera) {
    Chain chain = BuildChain();
    auto filterPage = Helper::CreateFilterPropertyPage();
    auto pinPage = Helper::CreatePinPropertyPage();
    // Turns a thrown ComError into its result code. A call that returns normally gives S_OK, which
    // fails the comparisons below; other exceptions pass through to the test.
    auto resultOf = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const ComError& e) {
            return e.Result();
        }
        return S_OK;
    };
    EXPECT_EQ(resultOf([&] { filterPage->SetFilter(chain.renderer); }), E_NOINTERFACE);
    // The refused SetFilter left the page without a filter, which is what E_POINTER reports. This
    // must come before the successful SetFilter below.
    EXPECT_EQ(resultOf([&] { filterPage->ShowPages(toolkit::HandleOf(&owner)); }), E_POINTER);
    EXPECT_EQ(resultOf([&] { pinPage->SetPin(FindPin(*chain.converter, "Input")); }),
              E_NOINTERFACE);
    EXPECT_EQ(resultOf([&] { pinPage->ShowPages(toolkit::HandleOf(&owner)); }), E_POINTER);

    // An owner handle that names no window (any more).
    toolkit::WindowHandle gone = 0;
    {
        QWidget closed;
        gone = toolkit::HandleOf(&closed);
    }
    // With a proper camera set, the handle is the only thing left to refuse. No WhenPageOpens is
    // queued, so a page that did open would have nobody to close it.
    filterPage->SetFilter(chain.camera);
    EXPECT_EQ(resultOf([&] { filterPage->ShowPages(gone); }), E_INVALIDARG);
    pinPage->SetPin(chain.capture);
    EXPECT_EQ(resultOf([&] { pinPage->ShowPages(gone); }), E_INVALIDARG);
}

}  // namespace
