// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The control's persisted properties and the range check of BorderStyle.
#include <QApplication>
#include <QPalette>

#include "platform/toolkit/PlatformError.h"
#include "tests/preview/PreviewFixture.h"

namespace {

// Records the name of each changed property in the order the control announces it, so tests can
// check both which changes are signalled and that a rejected one is silent.
class PropertiesTest : public PreviewFixture {
protected:
    void SetUp() override {
        // The base has to run first, because the connection below needs the control to exist.
        PreviewFixture::SetUp();
        QObject::connect(preview.get(), &DSPreview::PropertyChanged,
                         [this](const QString& name) { changed.push_back(name.toStdString()); });
    }
    std::vector<std::string> changed;
};

TEST_F(PropertiesTest, BorderStyleOutOfRangeRaisesError5AndKeepsItsValue) {
    preview->SetBorderStyle(0);
    // Drops whatever the valid change above announced, so the list can only fill up again from the
    // rejected values.
    changed.clear();
    // The valid values are 0 and 1; these are their nearest neighbours on either side.
    for (std::int32_t value : {2, -1}) {
        try {
            preview->SetBorderStyle(value);
            ADD_FAILURE() << "no error for " << value;
        } catch (const toolkit::PlatformError& error) {
            EXPECT_EQ(error.Number(), 5);
            EXPECT_EQ(error.Source(), "DSPreview");
        }
    }
    EXPECT_EQ(preview->BorderStyle(), 0);
    EXPECT_FALSE(BorderShown());
    EXPECT_TRUE(changed.empty());

    toolkit::PropertyBag saved;
    // The last argument is the default, and a value equal to it is not stored. 2 differs from 1,
    // so it reaches the bag and the load has to apply the same range check as the setter.
    saved.WriteProperty("BorderStyle", 2, 1);
    EXPECT_THROW(preview->ReadProperties(saved), toolkit::PlatformError);
    EXPECT_EQ(preview->BorderStyle(), 0);
}

TEST_F(PropertiesTest, DefaultsAreNotStoredAndOtherValuesRoundTrip) {
    DSPreview placed;
    placed.InitProperties();
    EXPECT_EQ(placed.BorderStyle(), 1);
    EXPECT_EQ(placed.BackColor(), 0x8000000Fu);
    toolkit::PropertyBag defaults;
    placed.WriteProperties(defaults);
    EXPECT_FALSE(defaults.Holds("BackColor"));
    EXPECT_FALSE(defaults.Holds("BorderStyle"));

    // Loaded from an empty store: the defaults, the button-face colour and a visible border.
    EXPECT_EQ(preview->BackColor(), 0x8000000Fu);
    EXPECT_EQ(preview->BorderStyle(), 1);
    EXPECT_TRUE(BorderShown());
    EXPECT_EQ(preview->palette().color(QPalette::Window),
              QApplication::palette().color(QPalette::Button));

    preview->SetBackColor(0x000000FF);  // red, as 0x00BBGGRR
    preview->SetBorderStyle(0);
    EXPECT_EQ(changed, (std::vector<std::string>{"BackColor", "BorderStyle"}));
    toolkit::PropertyBag saved;
    preview->WriteProperties(saved);
    // The fallback of -1 differs from both expected values, so a property that was not stored
    // would be noticed.
    EXPECT_EQ(saved.ReadProperty("BackColor", -1), 0x000000FF);
    EXPECT_EQ(saved.ReadProperty("BorderStyle", -1), 0);

    DSPreview loaded;
    // The size goes first, because loading takes the height of that moment as the design height.
    loaded.SetSizeTwips(6000, 4500);
    loaded.ReadProperties(saved);
    EXPECT_EQ(loaded.BackColor(), 0x000000FFu);
    // The lowest byte of the stored colour is red, so 0x000000FF becomes (255, 0, 0).
    EXPECT_EQ(loaded.palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(loaded.BorderStyle(), 0);
    // The control is not shown here, so isVisible would be false for the border whatever its
    // style; isHidden tells whether the border itself was hidden.
    EXPECT_TRUE(loaded.findChild<QFrame*>("shpBorder")->isHidden());
    EXPECT_EQ(loaded.DesignHeight(), 4500.0f);
}

}  // namespace
