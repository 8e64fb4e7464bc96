// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The one way files are replaced (Settings.txt and saved snapshots), on the real file system:
// plain files, symbolic links, a read-only file, a folder the user cannot write and a full disk
// (a small tmpfs in a private mount namespace).
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/toolkit/ReplacingFile.h"
#include "tests/doubles/TempFolder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using toolkit::ReplaceFileContents;

// Set in a child process that runs one test again in other circumstances (another user, a
// private mount namespace); the value names the part the child plays.
constexpr const char* kChildRole = "STILLFRAME_REPLACING_FILE_CHILD";

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

fs::perms Permissions(const std::string& path) {
    return fs::status(path).permissions() & fs::perms::all;
}

bool InChild(const char* role) {
    const char* value = std::getenv(kChildRole);
    return value && std::string(value) == role;
}

// Runs the current test again as `wrapper` + this program, with kChildRole set to `role`, and
// returns the child's exit status (-1 when it could not be started or did not exit). The child
// does the checks; its failures show in its own output and in its status.
int RerunCurrentTest(const std::vector<std::string>& wrapper, const char* role) {
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return -1;
    self[length] = '\0';
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::vector<std::string> arguments = wrapper;
    arguments.push_back(self);
    arguments.push_back(std::string("--gtest_filter=") + test->test_suite_name() + "." +
                        test->name());

    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        if (variable.rfind("TMPDIR=", 0) != 0) environment.push_back(variable);
    }
    environment.push_back(std::string(kChildRole) + "=" + role);
    // Another user may not be able to use this user's temporary folder.
    environment.push_back("TMPDIR=/tmp");

    std::vector<char*> argv, envp;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (auto& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Whether `unshare` can give this user a private mount namespace here (containers may forbid
// user namespaces).
bool CanUnshareMounts() {
    return std::system("unshare --user --map-root-user --mount true >/dev/null 2>&1") == 0;
}

// A tmpfs of `bytes` bytes mounted on `folder` for the life of the object.
class SmallTmpfs {
public:
    SmallTmpfs(const fs::path& folder, int kib) : folder_(folder) {
        const std::string options = "size=" + std::to_string(kib) + "k";
        mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallTmpfs() {
        if (mounted_) ::umount(folder_.c_str());
    }
    bool Mounted() const { return mounted_; }

private:
    fs::path folder_;
    bool mounted_ = false;
};

class ReplacingFileTest : public ::testing::Test {
protected:
    fakes::TempFolder folder_;
};

TEST_F(ReplacingFileTest, NewAndExistingFilesGetTheirContentAndMode) {
    struct Case {
        const char* what;
        std::optional<fs::perms> before;  // nullopt: no file there yet
        fs::perms after;
    };
    using p = fs::perms;
    const Case cases[] = {
        // A new file: 0666 less the umask (022 here).
        {"new file", std::nullopt, p::owner_read | p::owner_write | p::group_read | p::others_read},
        {"private file", p::owner_read | p::owner_write, p::owner_read | p::owner_write},
        {"group-writable file", p::owner_read | p::owner_write | p::group_read | p::group_write,
         p::owner_read | p::owner_write | p::group_read | p::group_write},
    };
    const mode_t mask = ::umask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder_.File("file.txt");
        fs::remove(path);
        if (c.before) {
            Put(path, "old content that is longer than the new");
            fs::permissions(path, *c.before);
        }
        EXPECT_EQ(ReplaceFileContents(path, "new"), 0);
        EXPECT_EQ(Slurp(path), "new");
        EXPECT_EQ(Permissions(path), c.after);
        EXPECT_EQ(folder_.Names(), (std::set<std::string>{"file.txt"})) << "nothing left beside it";
    }
    ::umask(mask);
}

// A link is written through to the file it names, which may not exist yet; the link stays.
TEST_F(ReplacingFileTest, WritesThroughSymbolicLinks) {
    struct Case {
        const char* what;
        std::string linkTarget;  // what the link says
        std::string file;        // the file that must receive the content
        bool fileExists;
    };
    const std::string absolute = folder_.File("real/absolute.txt");
    const Case cases[] = {
        {"relative link", "real/relative.txt", folder_.File("real/relative.txt"), true},
        {"absolute link", absolute, absolute, true},
        {"dangling link", "real/not-yet.txt", folder_.File("real/not-yet.txt"), false},
        {"link to a link", "second-link", folder_.File("real/relative.txt"), true},
    };
    fs::create_directory(folder_.File("real"));
    fs::create_symlink("real/relative.txt", folder_.File("second-link"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.fileExists) {
            Put(c.file, "old");
            fs::permissions(c.file, fs::perms::owner_read | fs::perms::owner_write);
        }
        const std::string link = folder_.File("link.txt");
        fs::remove(link);
        fs::create_symlink(c.linkTarget, link);

        EXPECT_EQ(ReplaceFileContents(link, "through the link"), 0);
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), c.linkTarget);
        EXPECT_EQ(Slurp(c.file), "through the link");
        if (c.fileExists) {
            EXPECT_EQ(Permissions(c.file), fs::perms::owner_read | fs::perms::owner_write);
        }
    }
    EXPECT_EQ(folder_.Names(), (std::set<std::string>{"real", "second-link", "link.txt"}));
}

// A file the user made read-only is theirs to keep, also for root, whom the file system lets
// write anything.
TEST_F(ReplacingFileTest, RefusesAReadOnlyFile) {
    const std::string path = folder_.File("Settings.txt");
    Put(path, "kept");
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(ReplaceFileContents(path, "new"), EACCES);
    EXPECT_EQ(Slurp(path), "kept");
    EXPECT_EQ(Permissions(path), fs::perms::owner_read | fs::perms::group_read);

    // Through a link too.
    fs::create_symlink("Settings.txt", folder_.File("link.txt"));
    EXPECT_EQ(ReplaceFileContents(folder_.File("link.txt"), "new"), EACCES);
    EXPECT_EQ(Slurp(path), "kept");
    EXPECT_EQ(folder_.Names(), (std::set<std::string>{"Settings.txt", "link.txt"}));
}

// A folder the user may not write to takes no temporary file; nothing there changes. Root may
// write anywhere, so as root the check runs in a child process as the user "nobody".
TEST_F(ReplacingFileTest, RefusesAFolderTheUserCannotWrite) {
    if (::geteuid() == 0 && !InChild("nobody")) {
        EXPECT_EQ(RerunCurrentTest({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"},
                                   "nobody"),
                  0)
            << "the check as the user nobody failed (see its output above)";
        return;
    }
    const std::string existing = folder_.File("capture.jpg");
    Put(existing, "old");
    fs::permissions(folder_.Path(), fs::perms::owner_read | fs::perms::owner_exec |
                                        fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);

    EXPECT_EQ(ReplaceFileContents(folder_.File("new.jpg"), "new"), EACCES);
    EXPECT_EQ(ReplaceFileContents(existing, "new"), EACCES);
    EXPECT_EQ(Slurp(existing), "old");
    EXPECT_EQ(folder_.Names(), (std::set<std::string>{"capture.jpg"}));
}

// A disk that fills up while the new content is written leaves the old file whole and no
// temporary file behind.
TEST_F(ReplacingFileTest, AFullDiskLeavesTheOldFileWhole) {
    if (!InChild("full-disk")) {
        if (!CanUnshareMounts()) GTEST_SKIP() << "no private mount namespace here";
        EXPECT_EQ(
            RerunCurrentTest({"unshare", "--user", "--map-root-user", "--mount"}, "full-disk"), 0)
            << "the check on a full tmpfs failed (see its output above)";
        return;
    }
    fakes::TempFolder disk;
    SmallTmpfs tmpfs(disk.Path(), 64);
    ASSERT_TRUE(tmpfs.Mounted()) << std::strerror(errno);
    const std::string path = disk.File("Settings.txt");
    Put(path, "old settings");

    // More than the disk holds, through the stream as the JPEG writer writes.
    toolkit::ReplacingFile file;
    ASSERT_TRUE(file.Open(path));
    const std::string block(4096, 'x');
    for (int i = 0; i < 32; ++i) std::fwrite(block.data(), 1, block.size(), file.Stream());
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.Error(), ENOSPC);
    EXPECT_EQ(Slurp(path), "old settings");
    EXPECT_EQ(disk.Names(), (std::set<std::string>{"Settings.txt"}));

    EXPECT_EQ(ReplaceFileContents(path, std::string(128 * 1024, 'y')), ENOSPC);
    EXPECT_EQ(Slurp(path), "old settings");
    EXPECT_EQ(disk.Names(), (std::set<std::string>{"Settings.txt"}));

    // What fits is written as usual.
    EXPECT_EQ(ReplaceFileContents(path, "new settings"), 0);
    EXPECT_EQ(Slurp(path), "new settings");
}

TEST_F(ReplacingFileTest, AFolderInTheFilesPlaceIsLeftAlone) {
    fs::create_directory(folder_.File("Settings.txt"));
    Put(folder_.File("Settings.txt/inside"), "x");
    EXPECT_EQ(ReplaceFileContents(folder_.File("Settings.txt"), "new"), EISDIR);
    EXPECT_EQ(ReplaceFileContents(folder_.File("trailing/"), "new"), EISDIR);
    EXPECT_EQ(ReplaceFileContents("", "new"), EISDIR);
    EXPECT_EQ(Slurp(folder_.File("Settings.txt/inside")), "x");
    EXPECT_EQ(folder_.Names(), (std::set<std::string>{"Settings.txt"}));
}

}  // namespace
