// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <cstring>

#include "export/CdlSave.h"
#include "platform/toolkit/PlatformError.h"
#include "tests/doubles/FakeSaveDialog.h"

namespace {

using std::string_literals::operator""s;

// Checks how CdlSave's public fields travel into the dialog's OPENFILENAMEA record and what comes
// back, with a scripted dialog in place of a real one. A test assigns fields and calls ShowSave;
// the fake notes the record it was handed in script_->calls, and the script's result,
// rawFileBuffer and chosenTitle supply the answer. ShowSave returns true for a cancel and false
// for an accepted dialog. The script is shared with the installed fake, so a test can change it
// between shows.
class SaveDialogWrapper : public ::testing::Test {
protected:
    void SetUp() override { fakes::InstallFakeSaveDialog(script_); }
    void TearDown() override { dialogs::InstallSaveFileDialog(nullptr); }

    std::shared_ptr<fakes::SaveDialogScript> script_ = std::make_shared<fakes::SaveDialogScript>();
};

TEST_F(SaveDialogWrapper, HandsTheDialogTheRecordItsFieldsDescribe) {
    CdlSave save;
    save.DefaultExt = ".jpg";
    save.DialogTitle = "Save capture to disk";
    save.FileTitle = "capture";
    save.Filter = "JPEG Photographs (*.jpg)|*.jpg";
    save.Flags = 2639874;
    save.InitDir = "/home/me/Pictures";
    EXPECT_FALSE(save.ShowSave(0x10004));

    ASSERT_EQ(script_->calls.size(), 1u);
    const fakes::SeenSaveDialog& seen = script_->calls[0];
    // 76 is the size of the 32-bit record layout: nineteen slots of four bytes each.
    EXPECT_EQ(seen.lStructSize, 76u);
    EXPECT_EQ(seen.owner, 0x10004);
    EXPECT_EQ(seen.hInstance, dialogs::ProgramInstance());
    EXPECT_EQ(seen.filter, "JPEG Photographs (*.jpg)\0*.jpg\0\0"s);
    EXPECT_TRUE(seen.customFilterIsNull);
    EXPECT_EQ(seen.nMaxCustFilter, 0u);
    EXPECT_EQ(seen.filterIndex, 1u);
    // FileTitle seeds the file buffer and NULs fill the rest, up to the default MaxFileSize that
    // this test leaves alone: 7 characters and 249 NULs make 256.
    EXPECT_EQ(seen.file, "capture" + std::string(249, '\0'));
    EXPECT_EQ(seen.maxFile, 256u);
    // The title buffer starts blank although FileTitle is set.
    EXPECT_EQ(seen.fileTitle, std::string(256, '\0'));
    EXPECT_EQ(seen.maxFileTitle, 256u);
    EXPECT_EQ(seen.initialDir, "/home/me/Pictures");
    EXPECT_EQ(seen.title, "Save capture to disk");
    EXPECT_EQ(seen.flags, 2639874u);
    EXPECT_EQ(seen.defaultExt, ".jpg");
    EXPECT_EQ(seen.custData, 0);
    EXPECT_TRUE(seen.hookIsNull);
    EXPECT_TRUE(seen.templateIsNull);
}

TEST_F(SaveDialogWrapper, FilterBecomesNulSeparatedPairsEndedByADoubleNul) {
    struct Case {
        std::optional<std::string> filter;  // nullopt: the value at creation
        std::string expected;
    };
    // The literals need the s suffix, since a plain C string would end at its first NUL. An empty
    // filter has no pairs and leaves just the two closing NULs.
    const Case cases[] = {
        {std::nullopt, "All files (*.*)\0*.*\0\0"s},
        {"JPEG Photographs (*.jpg)|*.jpg", "JPEG Photographs (*.jpg)\0*.jpg\0\0"s},
        {"Pictures|*.jpg;*.png|All|*.*", "Pictures\0*.jpg;*.png\0All\0*.*\0\0"s},
        {"", "\0\0"s},
    };
    for (const Case& c : cases) {
        CdlSave save;
        // Skipping the assignment keeps the filter a new CdlSave starts with, which differs from
        // assigning an empty one.
        if (c.filter) save.Filter = *c.filter;
        save.ShowSave(0);
        EXPECT_EQ(script_->calls.back().filter, c.expected) << c.filter.value_or("(default)");
    }
}

TEST_F(SaveDialogWrapper, UnassignedStringsArriveAsNullPointersAndAssignedEmptyOnesAsEmpty) {
    CdlSave untouched;
    untouched.ShowSave(0);
    EXPECT_EQ(script_->calls.back().defaultExt, std::nullopt);
    EXPECT_EQ(script_->calls.back().title, std::nullopt);
    EXPECT_EQ(script_->calls.back().initialDir, std::nullopt);
    // An accepted show does not fill in the folder either.
    EXPECT_EQ(untouched.InitDir, std::nullopt);

    CdlSave empty;
    empty.DefaultExt = empty.DialogTitle = empty.InitDir = "";
    empty.ShowSave(0);
    EXPECT_EQ(script_->calls.back().defaultExt, "");
    EXPECT_EQ(script_->calls.back().title, "");
    EXPECT_EQ(script_->calls.back().initialDir, "");
}

TEST_F(SaveDialogWrapper, ReadBackIsSteeredByThePublicFlags) {
    // The answer is 21 bytes long, so a 32-byte buffer ends with 11 more NULs. Without multiple
    // selection FileName stops at the first NUL and gets only /home/me.
    const std::string answer = "/home/me\0a.jpg\0b.jpg\0"s;
    struct Case {
        const char* name;
        std::int32_t flags;
        std::string fileName;
        std::string fileTitle;
    };
    const Case cases[] = {
        {"plain", 0, "/home/me", "a.jpg"},
        {"multiple selection: the whole buffer", dialogs::OFN_ALLOWMULTISELECT,
         answer + std::string(32 - answer.size(), '\0'), ""},
        {"no validation: no title", dialogs::OFN_NOVALIDATE, "/home/me", ""},
        {"both", dialogs::OFN_ALLOWMULTISELECT | dialogs::OFN_NOVALIDATE,
         answer + std::string(32 - answer.size(), '\0'), ""},
    };
    script_->rawFileBuffer = answer;
    script_->chosenTitle = "a.jpg";
    // The flags the dialog leaves in the record do not count.
    script_->onShow = [](dialogs::OPENFILENAMEA& record) {
        // Flipping both bits would give a wrapper that read the record's flags the opposite
        // answer: plain would look like both, and both like plain.
        record.Flags ^= dialogs::OFN_ALLOWMULTISELECT | dialogs::OFN_NOVALIDATE;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CdlSave save;
        save.MaxFileSize = 32;
        save.Flags = c.flags;
        save.FileTitle = "capture";
        save.InitDir = "/srv/photos";
        EXPECT_FALSE(save.ShowSave(0));
        EXPECT_EQ(save.FileName, c.fileName);
        EXPECT_EQ(save.FileTitle, c.fileTitle);
        EXPECT_EQ(save.InitDir, "/srv/photos") << "the folder offered, not the one chosen";
    }
}

TEST_F(SaveDialogWrapper, ACancelLeavesTheFieldsAsTheyWere) {
    script_->result = 0;
    script_->onShow = [](dialogs::OPENFILENAMEA& record) {
        // The buffer already holds a path when the cancel comes; the result of 0 decides, so this
        // path must not reach FileName.
        std::strcpy(record.lpstrFile, "/x/y.jpg");
    };
    CdlSave save;
    save.FileName = "before";
    save.FileTitle = "capture";
    save.InitDir = "/srv/photos";
    EXPECT_TRUE(save.ShowSave(0));
    EXPECT_EQ(save.FileName, "before");
    EXPECT_EQ(save.FileTitle, "capture");
    EXPECT_EQ(save.InitDir, "/srv/photos");
}

TEST_F(SaveDialogWrapper, AFileTitleLongerThanTheBufferIsRefusedBeforeTheDialog) {
    CdlSave save;
    // The title below has 8 characters, one more than this buffer holds.
    save.MaxFileSize = 7;
    save.FileTitle = "capture!";
    try {
        save.ShowSave(0);
        ADD_FAILURE() << "no error raised";
    } catch (const toolkit::PlatformError& error) {
        EXPECT_EQ(error.Number(), toolkit::kInvalidArgument);
    }
    EXPECT_TRUE(script_->calls.empty());

    // One that fills the buffer exactly goes through unpadded.
    save.FileTitle = "capture";
    script_->result = 0;
    EXPECT_TRUE(save.ShowSave(0));
    ASSERT_EQ(script_->calls.size(), 1u);
    // All 7 places hold characters, so no terminating NUL follows the name in the buffer.
    EXPECT_EQ(script_->calls[0].file, "capture");
    EXPECT_EQ(script_->calls[0].maxFile, 7u);
}

TEST_F(SaveDialogWrapper, EachShowRefillsTheRecordFromTheFields) {
    CdlSave save;
    save.FileTitle = "first";
    script_->chosenTitle = "first.jpg";
    EXPECT_FALSE(save.ShowSave(0));
    EXPECT_EQ(save.FileTitle, "first.jpg");
    save.FileTitle = "second";
    save.Flags = dialogs::OFN_OVERWRITEPROMPT;
    EXPECT_FALSE(save.ShowSave(0));
    ASSERT_EQ(script_->calls.size(), 2u);
    // The seventh character is the NUL after the name, which shows that nothing of a longer
    // earlier text follows it.
    EXPECT_EQ(script_->calls[1].file->substr(0, 7), "second\0"s);
    EXPECT_EQ(script_->calls[1].fileTitle, std::string(256, '\0'));
    EXPECT_EQ(script_->calls[1].flags, static_cast<std::uint32_t>(dialogs::OFN_OVERWRITEPROMPT));
}

}  // namespace
