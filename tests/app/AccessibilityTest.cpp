// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What a screen reader and a keyboard user get: every control named (the two panes by their
// captions) with a description where the caption alone does not say what it does, the keyboard's
// way through the window and the add dialog, and the empty preview's line while no camera runs.
#include <QAccessible>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "tests/app/MainWindowFixture.h"

namespace apptest {
namespace {

QString Accessible(QObject* object, QAccessible::Text text) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(text) : QStringLiteral("<no interface>");
}

// The widgets that follow `first` in the keyboard's order, as Tab visits them, up to `count`.
std::vector<QWidget*> TabOrder(QWidget* first, int count) {
    std::vector<QWidget*> order{first};
    for (QWidget* next = first->nextInFocusChain(); static_cast<int>(order.size()) < count;
         next = next->nextInFocusChain())
        if (next->focusPolicy() & Qt::TabFocus) order.push_back(next);
    return order;
}

QLabel* PreviewNote(Form1& form) {
    for (QLabel* label : form.findChildren<QLabel*>())
        if (label->text().startsWith(QStringLiteral("No camera is running."))) return label;
    return nullptr;
}

TEST(Accessibility, EveryControlOfTheWindowIsNamedAndTheButtonsAndPanesDescribed) {
    MainWindowFixture f;
    f.Start(std::nullopt);
    Form1& form = *f.form;
    struct Control {
        QWidget* widget;
        const char* name;
        bool described;
    };
    const Control controls[] = {
        {form.Label1, "Preview", false},  {form.dspPreview, "Preview", true},
        {form.Label2, "Snapshot", false}, {form.picSnapshot, "Snapshot", true},
        {form.cmdSnap, "Snap", true},     {form.cmdSnapSave, "Snap+Save", true},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Accessible(c.widget, QAccessible::Name), c.name);
        EXPECT_EQ(!Accessible(c.widget, QAccessible::Description).isEmpty(), c.described);
    }
    EXPECT_EQ(Accessible(&form, QAccessible::Name), "Stillframe");
    // Tab goes from button to button to the snapshot pane (whose context menu the menu key
    // opens) and back.
    EXPECT_EQ(TabOrder(form.cmdSnap, 4), (std::vector<QWidget*>{form.cmdSnap, form.cmdSnapSave,
                                                                form.picSnapshot, form.cmdSnap}));

    f.AddCamera(std::nullopt);  // loads the add dialog
    Form2& dialog = *form.AddDialog();
    EXPECT_EQ(Accessible(&dialog, QAccessible::Name), "Add new camera");
    EXPECT_EQ(Accessible(dialog.lstFilters, QAccessible::Name), "Available cameras");
    EXPECT_FALSE(Accessible(dialog.lstFilters, QAccessible::Description).isEmpty());
    EXPECT_EQ(Accessible(dialog.cmdOk, QAccessible::Name), "Ok");
    EXPECT_EQ(Accessible(dialog.cmdCancel, QAccessible::Name), "Cancel");
    EXPECT_EQ(TabOrder(dialog.lstFilters, 4),
              (std::vector<QWidget*>{dialog.lstFilters, dialog.cmdOk, dialog.cmdCancel,
                                     dialog.lstFilters}));
}

TEST(Accessibility, TheEmptyPreviewSaysWhatToDoWhileNoCameraRuns) {
    MainWindowFixture f;
    f.Start(std::string("#FALSE#\r\n-1\r\n\"Cam A\"\r\n"));
    QLabel* note = PreviewNote(*f.form);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(Accessible(note, QAccessible::Name),
              "No camera is running. Choose Cameras \u2192 Add new camera...");
    EXPECT_EQ(note->text(), "No camera is running.\nChoose Cameras \u2192 Add new camera...");
    EXPECT_TRUE(f.form->dspPreview->geometry().contains(note->geometry()))
        << "it stands in the preview pane";
    EXPECT_FALSE(note->isHidden());

    f.ClickCamera(0);
    ASSERT_TRUE(f.form->dspPreview->HasGraph());
    EXPECT_TRUE(note->isHidden()) << "the picture shows instead";

    f.Click(app::MenuItem::Stop);
    EXPECT_FALSE(note->isHidden());

    // A camera that fails to start leaves the preview empty, and the line says so again.
    f.Connect({});
    f.ClickCamera(0);
    EXPECT_FALSE(f.form->dspPreview->HasGraph());
    EXPECT_FALSE(note->isHidden());
}

}  // namespace
}  // namespace apptest
