// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Where snapshots are offered: the desktop's Pictures folder as Qt reads it, with HOME and the
// configuration folder pointed at a temporary folder, so no real user's folder is looked at.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/QtToolkit.h"
#include "tests/doubles/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the life of the object, then puts back what was there.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (qEnvironmentVariableIsSet(name)) previous_ = qgetenv(name).toStdString();
        qputenv(name, QByteArray::fromStdString(value));
    }
    ~ScopedVariable() {
        if (previous_)
            qputenv(name_, QByteArray::fromStdString(*previous_));
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> previous_;
};

TEST(PicturesFolder, IsTheDesktopsPicturesFolderOrHome) {
    struct Case {
        const char* what;
        const char* userDirs;  // the line in user-dirs.dirs, or nullptr for no such file
        std::vector<std::string> folders;  // made under the home folder
        const char* expected;              // under the home folder; "" is the home folder
    };
    const Case cases[] = {
        {"the default folder", nullptr, {"Pictures"}, "/Pictures"},
        {"no Pictures folder", nullptr, {}, ""},
        {"the desktop's own setting",
         "XDG_PICTURES_DIR=\"$HOME/Bilder\"",
         {"Pictures", "Bilder"},
         "/Bilder"},
        {"a setting naming a missing folder",
         "XDG_PICTURES_DIR=\"$HOME/Bilder\"",
         {"Pictures"},
         ""},
        {"pictures kept in the home folder", "XDG_PICTURES_DIR=\"$HOME/\"", {"Pictures"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fakes::TempFolder home;
        const fs::path config = home.Path() / ".config";
        fs::create_directory(config);
        for (const auto& folder : c.folders) fs::create_directory(home.Path() / folder);
        if (c.userDirs) std::ofstream(config / "user-dirs.dirs") << c.userDirs << "\n";
        ScopedVariable homeVariable("HOME", home.Path().string());
        ScopedVariable configVariable("XDG_CONFIG_HOME", config.string());

        qtplatform::QtToolkit toolkit;
        EXPECT_EQ(toolkit.PicturesFolder(), home.Path().string() + c.expected);
    }
}

}  // namespace
