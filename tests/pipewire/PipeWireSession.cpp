// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/pipewire/PipeWireSession.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace pipewiretest {

namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what);
}

struct RuntimeFolder {
    std::string path;
    bool ours = false;

    RuntimeFolder() {
        // A program this one starts (a benchmark's child) shares its folder and its PipeWire.
        const char* given = std::getenv("PIPEWIRETEST_RUNTIME_DIR");
        if (given && *given) {
            Use(given);
            return;
        }
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp && *tmp ? tmp : "/tmp") + "/stillframe-runtime-XXXXXX";
        // mkdtemp makes it 0700, as a runtime folder must be.
        if (!mkdtemp(pattern.data())) Fail("cannot make the private runtime folder");
        ours = true;
        Use(pattern);
        setenv("PIPEWIRETEST_RUNTIME_DIR", path.c_str(), 1);
    }
    ~RuntimeFolder() {
        if (!ours) return;
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    void Use(const std::string& folder) {
        path = folder;
        setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
        // These would lead libpipewire elsewhere.
        unsetenv("PIPEWIRE_RUNTIME_DIR");
        unsetenv("PIPEWIRE_REMOTE");
    }
};

// Before main(): GStreamer's PipeWire clients must find the private folder when they first look.
const bool kRuntimeReady = !RuntimeDir().empty();

std::string SessionDir() {
    return RuntimeDir() + "/session";
}

// WirePlumber with its policy (it links streams to their targets) and none of its device
// monitors (ALSA, V4L2, libcamera, Bluetooth): fragments in XDG_CONFIG_HOME replace the
// installed ones of the same name.
void WriteSessionManagerConfig() {
    const std::filesystem::path config = SessionDir() + "/config/wireplumber";
    std::filesystem::create_directories(config / "main.lua.d");
    std::filesystem::create_directories(config / "bluetooth.lua.d");
    std::ofstream(config / "main.lua.d/90-enable-all.lua") << "load_module(\"metadata\")\n";
    std::ofstream(config / "bluetooth.lua.d/90-enable-all.lua") << "-- no Bluetooth\n";
}

// The environment of the daemon, the session manager and the providers: this process's, with
// the private runtime folder, no session bus (so that nothing starts one that the test does not
// own), folders of their own, and none of the settings that the fake cameras give this process.
std::vector<std::string> ChildEnvironment() {
    static const char* const kDropped[] = {"LD_PRELOAD=",
                                           "GST_PLUGIN_PATH=",
                                           "GST_REGISTRY",
                                           "FAKECAM_",
                                           "DBUS_SESSION_BUS_ADDRESS=",
                                           "XDG_CONFIG_HOME=",
                                           "XDG_STATE_HOME=",
                                           "XDG_DATA_HOME=",
                                           "PIPEWIRE_",
                                           "WIREPLUMBER_"};
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        bool dropped = false;
        for (const char* prefix : kDropped)
            dropped = dropped || std::strncmp(*entry, prefix, std::strlen(prefix)) == 0;
        if (!dropped) environment.emplace_back(*entry);
    }
    environment.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + SessionDir() + "/no-bus");
    environment.push_back("XDG_CONFIG_HOME=" + SessionDir() + "/config");
    environment.push_back("XDG_STATE_HOME=" + SessionDir() + "/state");
    environment.push_back("XDG_DATA_HOME=" + SessionDir() + "/data");
    environment.push_back("GST_REGISTRY=" PIPEWIRETEST_REGISTRY);
    return environment;
}

bool Connects(const std::string& socketPath) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

std::string Property(const std::string& keyAndValue) {
    const std::size_t equals = keyAndValue.find('=');
    return keyAndValue.substr(0, equals) + "=(string)\\\"" + keyAndValue.substr(equals + 1) +
           "\\\"";
}

}  // namespace

const std::string& RuntimeDir() {
    static RuntimeFolder folder;
    return folder.path;
}

bool Installed() {
    for (const char* program :
         {PIPEWIRETEST_PIPEWIRE, PIPEWIRETEST_WIREPLUMBER, PIPEWIRETEST_GST_LAUNCH})
        if (!*program || ::access(program, X_OK) != 0) return false;
    return true;
}

PipeWireSession::PipeWireSession(SessionManager manager) {
    WriteSessionManagerConfig();
    daemon_ = std::make_unique<ChildProcess>(std::vector<std::string>{PIPEWIRETEST_PIPEWIRE},
                                             ChildEnvironment(), SessionDir() + "/pipewire.log");
    const std::string socket = RuntimeDir() + "/pipewire-0";
    for (int waited = 0; !Connects(socket); ++waited) {
        if (waited == 500 || !daemon_->Running())
            Fail("the PipeWire daemon did not start: " + daemon_->Output());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (manager == SessionManager::None) return;
    sessionManager_ =
        std::make_unique<ChildProcess>(std::vector<std::string>{PIPEWIRETEST_WIREPLUMBER},
                                       ChildEnvironment(), SessionDir() + "/wireplumber.log");
}

PipeWireSession::~PipeWireSession() {
    Stop();
}

void PipeWireSession::Stop() {
    if (sessionManager_) sessionManager_->Stop();
    if (daemon_) daemon_->Stop();
}

std::string PipeWireSession::Output() const {
    return "--- pipewire\n" + (daemon_ ? daemon_->Output() : "") + "--- wireplumber\n" +
           (sessionManager_ ? sessionManager_->Output() : "");
}

ProvidedCamera::ProvidedCamera(const std::string& description,
                               const std::vector<std::string>& properties,
                               const std::string& rawFormat) {
    // gst-launch-1.0 unquotes the value once: the description keeps its inner quotes, without
    // which a name with spaces is refused. pipewiresink sends nothing more once PipeWire has
    // paused its node for a moment without a consumer: the node is never paused.
    std::filesystem::create_directories(SessionDir());
    std::string streamProperties =
        "stream-properties=\"props,media.class=(string)Video/Source,"
        "node.pause-on-idle=(string)false," +
        Property("node.description=" + description);
    for (const std::string& property : properties) streamProperties += "," + Property(property);
    streamProperties += "\"";
    static int count = 0;
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{
            PIPEWIRETEST_GST_LAUNCH, "-q", "videotestsrc", "is-live=true", "!",
            "video/x-raw,format=" + rawFormat + ",width=640,height=480,framerate=30/1", "!",
            "pipewiresink", "mode=provide", streamProperties},
        ChildEnvironment(), SessionDir() + "/camera-" + std::to_string(++count) + ".log");
}

ProvidedCamera::~ProvidedCamera() {
    Stop();
}

void ProvidedCamera::Stop() {
    if (process_) process_->Stop();
}

std::string ProvidedCamera::Output() const {
    return process_ ? process_->Output() : "";
}

}  // namespace pipewiretest
