// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/fakecam/FakeCameras.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace fakecam {

namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

void RemoveFolderContents(const std::string& folder) {
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") unlink((folder + "/" + name).c_str());
        }
        closedir(dir);
    }
}

// The settings for fake cameras (see CMakeLists.txt): real cameras hidden, the provider plugin
// first on the plugin path, a registry of this build, plugins loaded in-process.
void ExportSettings() {
    setenv("FAKECAM_HIDE_REAL_CAMERAS", "1", 1);
    const char* path = std::getenv("GST_PLUGIN_PATH");
    std::string plugins = FAKECAM_PLUGIN_DIR;
    if (path && *path) plugins += std::string(":") + path;
    setenv("GST_PLUGIN_PATH", plugins.c_str(), 1);
    setenv("GST_REGISTRY", FAKECAM_REGISTRY, 0);
    setenv("GST_REGISTRY_FORK", "no", 1);
}

struct Folder {
    std::string path;
    bool ours = false;

    Folder() {
        ExportSettings();
        const char* given = std::getenv("FAKECAM_DIR");
        if (given && *given) {
            path = given;
            return;
        }
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/fakecam-XXXXXX";
        if (!mkdtemp(pattern.data())) Fail("cannot make the fake camera folder");
        path = pattern;
        ours = true;
        setenv("FAKECAM_DIR", path.c_str(), 1);
    }
    ~Folder() {
        if (!ours) return;
        RemoveFolderContents(path);
        rmdir(path.c_str());
    }
};

// Before main(): GStreamer must find its settings and FAKECAM_DIR when it first looks.
const bool kFolderReady = !FakeCameras::Dir().empty();

}  // namespace

const std::string& FakeCameras::Dir() {
    static Folder folder;
    return folder.path;
}

std::string FakeCameras::Node(const std::string& id) {
    return Dir() + "/" + id;
}

std::string FakeCameras::AddCamera(const std::string& id,
                                   const std::vector<std::string>& confLines) {
    std::string conf = Node(id) + ".conf";
    std::string written = conf + ".new";
    {
        std::ofstream out(written, std::ios::trunc);
        for (const std::string& line : confLines) out << line << '\n';
        if (!out.flush()) Fail("cannot write " + written);
    }
    // Whole files only: a camera opened meanwhile reads the old or the new description.
    if (std::rename(written.c_str(), conf.c_str()) != 0) Fail("cannot write " + conf);
    unlink(Node(id).c_str());
    Replug(id);
    return Node(id);
}

// The fake tells a new plug-in from the old one by the node's inode, which a file system may
// hand out again at once: the old node lives on under another name until the new one exists.
void FakeCameras::Unplug(const std::string& id) {
    if (std::rename(Node(id).c_str(), (Node(id) + ".unplugged").c_str()) != 0 && errno != ENOENT)
        Fail("cannot unplug " + id);
}

void FakeCameras::Replug(const std::string& id) {
    // A symbolic link to /dev/null: stat() sees a character device, as v4l2src wants.
    if (symlink("/dev/null", Node(id).c_str()) != 0 && errno != EEXIST)
        Fail("cannot plug in " + id);
    unlink((Node(id) + ".unplugged").c_str());
}

bool FakeCameras::IsBusy(const std::string& id) {
    // Read from the kernel's list of locks rather than by trying the lock: a probe that takes it,
    // even for a moment, makes the camera busy for an open that sets its format just then.
    struct stat lock;
    if (stat((Node(id) + ".lock").c_str(), &lock) != 0) return false;
    std::ifstream locks("/proc/locks");
    std::string line;
    const std::string inode = ":" + std::to_string(lock.st_ino);
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, pid, where;
        fields >> number >> kind >> mode >> access >> pid >> where;
        if (kind == "FLOCK" && where.size() > inode.size() &&
            where.compare(where.size() - inode.size(), inode.size(), inode) == 0)
            return true;
    }
    return false;
}

void FakeCameras::RemoveAll() {
    RemoveFolderContents(Dir());
}

std::vector<std::string> FakeCameras::PreloadEnvironment() {
    std::vector<std::string> entries = {"LD_PRELOAD=" FAKECAM_PRELOAD};
#ifdef FAKECAM_SANITIZED
    entries.emplace_back("ASAN_OPTIONS=detect_leaks=0");
#endif
    return entries;
}

std::vector<std::string> EnvironmentWithFake() {
    std::vector<std::string> overrides = FakeCameras::PreloadEnvironment();
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        bool replaced = false;
        for (const std::string& override : overrides)
            replaced |=
                text.compare(0, override.find('=') + 1, override, 0, override.find('=') + 1) == 0;
        if (!replaced) environment.push_back(text);
    }
    environment.insert(environment.end(), overrides.begin(), overrides.end());
    return environment;
}

StreamingProcess::StreamingProcess(const std::string& id)
    : id_(id),
      process_(
          {FAKECAM_GST_LAUNCH, "-q", "v4l2src", "device=" + FakeCameras::Node(id), "!", "fakesink"},
          EnvironmentWithFake(), FakeCameras::Node(id) + ".streamer.log") {}

bool StreamingProcess::WaitUntilStreaming(int timeoutMs) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until) {
        if (!process_.Running()) return false;
        if (FakeCameras::IsBusy(id_)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace fakecam
