// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The server's rules that need no camera: which addresses --serve takes and which of them only
// this computer reaches; which password and key files are secret enough to use; the password
// comparison.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "serve/Credentials.h"
#include "serve/ServeAddress.h"
#include "tests/doubles/TempFolder.h"

namespace {

using serve::ParseServeAddress;

TEST(ServeAddress, PortsAndAddressesAsUsersWriteThem) {
    struct Case {
        const char* text;
        const char* url;  // empty: refused
        // Compared for accepted rows only; in a refused row the value is a filler.
        bool loopback;
    };
    // The refused rows sit close to accepted ones: 65536 is one above the highest port, and
    // "::1:8080" lacks the brackets that tell an IPv6 address from its port.
    const Case cases[] = {
        {"8080", "127.0.0.1:8080", true},
        {"0", "127.0.0.1:0", true},
        {"127.0.0.1:8080", "127.0.0.1:8080", true},
        {"127.8.9.10:80", "127.8.9.10:80", true},
        {"localhost:9000", "127.0.0.1:9000", true},
        {"[::1]:8080", "[::1]:8080", true},
        {"0.0.0.0:8080", "0.0.0.0:8080", false},
        {"192.168.1.20:8080", "192.168.1.20:8080", false},
        {"[::]:8080", "[::]:8080", false},
        {"[::ffff:127.0.0.1]:80", "[::ffff:127.0.0.1]:80", true},
        {"", "", false},
        {"65536", "", false},
        {"-1", "", false},
        {"80a", "", false},
        {"camera.local:8080", "", false},
        {"::1:8080", "", false},
        {"[::1]8080", "", false},
        {"[nonsense]:80", "", false},
        {"127.0.0.1:", "", false},
    };
    for (const Case& c : cases) {
        // Fresh for each row, so a message left by an earlier refusal cannot satisfy the check
        // below.
        std::string problem;
        const auto address = ParseServeAddress(c.text, problem);
        if (!*c.url) {
            EXPECT_FALSE(address) << c.text;
            EXPECT_FALSE(problem.empty()) << c.text;
            continue;
        }
        // ASSERT rather than EXPECT, because the next lines dereference the result.
        ASSERT_TRUE(address) << c.text << ": " << problem;
        EXPECT_EQ(serve::AddressForUrl(reinterpret_cast<const sockaddr*>(&address->socket)), c.url);
        EXPECT_EQ(address->loopback, c.loopback) << c.text;
    }
}

class SecretFiles : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& content, mode_t mode) {
        const std::string path = (folder.Path() / name).string();
        // The unnamed stream closes at the end of this statement, so the content is on disk before
        // the mode changes. The mode must come second: 0400 would leave nothing to write with.
        std::ofstream(path, std::ios::binary) << content;
        ::chmod(path.c_str(), mode);
        return path;
    }
    fakes::TempFolder folder;
};

TEST_F(SecretFiles, APasswordFileIsOneLineOfUserAndPasswordThatOnlyItsOwnerMayRead) {
    struct Case {
        const char* content;
        mode_t mode;
        const char* user;  // null: refused
        const char* password;
        const char* problemMentions;
    };
    // The first colon separates the two parts, so "octo:se:cr:et" gives the password "se:cr:et".
    // Only the first line counts, and its "\r" is dropped with the line end. Group or other access
    // of either kind refuses the file, even when its content is good.
    const Case cases[] = {
        {"octo:secret\n", 0600, "octo", "secret", ""},
        {"octo:se:cr:et", 0400, "octo", "se:cr:et", ""},
        {"octo:secret\r\nignored\n", 0600, "octo", "secret", ""},
        {"octo:secret\n", 0640, nullptr, nullptr, "chmod 600"},
        {"octo:secret\n", 0604, nullptr, nullptr, "0604"},
        {"octo:secret\n", 0620, nullptr, nullptr, "other users"},
        {"octo\n", 0600, nullptr, nullptr, "USER:PASSWORD"},
        {":secret\n", 0600, nullptr, nullptr, "USER:PASSWORD"},
        {"octo:\n", 0600, nullptr, nullptr, "USER:PASSWORD"},
        {"", 0600, nullptr, nullptr, "USER:PASSWORD"},
    };
    // Gives each row a file of its own (pw0, pw1 and so on); writing again to the 0400 file would
    // fail for an ordinary user.
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = Write("pw" + std::to_string(n++), c.content, c.mode);
        std::string problem;
        const auto credentials = serve::ReadPasswordFile(path, problem);
        if (!c.user) {
            // The mode prints in decimal here: 0640 shows as 416.
            EXPECT_FALSE(credentials) << c.content << " mode " << c.mode;
            EXPECT_NE(problem.find(c.problemMentions), std::string::npos) << problem;
            continue;
        }
        ASSERT_TRUE(credentials) << problem;
        EXPECT_EQ(credentials->user, c.user);
        EXPECT_EQ(credentials->password, c.password);
    }
    std::string problem;
    EXPECT_FALSE(serve::ReadPasswordFile((folder.Path() / "missing").string(), problem));
    EXPECT_NE(problem.find("cannot be read"), std::string::npos) << problem;
    // A folder exists but is no file, so it must be refused with a different message from the
    // missing path above.
    EXPECT_FALSE(serve::ReadPasswordFile(folder.Path().string(), problem));
    EXPECT_NE(problem.find("not a regular file"), std::string::npos) << problem;
}

TEST(ConstantTimeEquals, EqualOnlyWhenEveryByteAndTheLengthAgree) {
    struct Case {
        const char* given;
        const char* expected;
        bool equal;
    };
    // "secretsecret" repeats the expected text, so a comparison that wrapped round it would find
    // every byte equal; only the length differs. The empty expected text covers a length of zero.
    const Case cases[] = {
        {"secret", "secret", true},
        {"", "", true},
        {"secreT", "secret", false},
        {"secret", "secret2", false},
        {"secretsecret", "secret", false},
        {"", "secret", false},
        {"s", "", false},
        {"Secret", "secret", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(serve::ConstantTimeEquals(c.given, c.expected), c.equal)
            << c.given << " / " << c.expected;
}

}  // namespace
