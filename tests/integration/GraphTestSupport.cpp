// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/integration/GraphTestSupport.h"

#include <dirent.h>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <unistd.h>

#include <QApplication>
#include <QMetaObject>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "platform/gst/GstBackend.h"
#include "platform/gst/cameras/CameraDiscovery.h"
#include "platform/gst/core/GstInit.h"
#include "platform/qt/PropertyPageDialogs.h"
#include "platform/qt/QtRendererWindow.h"
#include "platform/qt/QtToolkit.h"
#include "session/GraphBuilder.h"
#include "tests/fakecam/fakecam_pattern.h"

namespace graphtest {

namespace {
std::string Upper(std::string text) {
    // toupper is defined only for EOF and values that fit an unsigned char, hence the parameter
    // type: a negative plain char would be undefined behaviour.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    return text;
}

// Leaves out "." and ".." along with every other name that begins with a dot. A folder that cannot
// be opened counts as 0.
int CountEntries(const char* folder) {
    int count = 0;
    if (DIR* dir = opendir(folder)) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') ++count;
        closedir(dir);
    }
    return count;
}
}  // namespace

namespace {
// Shared with the backend through its options and replaced on each install, so a reference from
// Profiles() should not be kept across InstallBackend().
std::shared_ptr<qtplatform::QtProfileStore> installedProfiles;
// Ended before the next one is made, so that one backend at a time follows the cameras.
std::unique_ptr<gstplatform::GstBackend> installedBackend;
}  // namespace

void InstallBackend() {
    // Remembered camera settings go to a folder of this run, never the user's; each install
    // starts with a file of its own.
    static QTemporaryDir folder;
    // Counted up before use: the first install gets cameras-1.ini, the second cameras-2.ini, so no
    // settings carry over from one test to the next.
    static int installs = 0;
    installedProfiles = std::make_shared<qtplatform::QtProfileStore>(
        (folder.path() + QStringLiteral("/cameras-%1.ini").arg(++installs)).toStdString());
    toolkit::InstallToolkit(std::make_shared<qtplatform::QtToolkit>());
    // Assignment alone would construct the new backend while the old one still lives, so the
    // pointer is emptied first.
    installedBackend.reset();
    installedBackend = std::make_unique<gstplatform::GstBackend>(gstplatform::GstBackendOptions{
        .profiles = installedProfiles,
        .pageDialogs = std::make_shared<qtplatform::QtPropertyPageDialogs>(),
        .rendererWindows = qtplatform::MakeRendererWindow});
}

// Needs an earlier InstallBackend(); the reference ends with the next one, which destroys this
// backend.
gstplatform::CameraDiscovery& Cameras() {
    return installedBackend->Cameras();
}

qtplatform::QtProfileStore& Profiles() {
    return *installedProfiles;
}

// Compares whole names without regard to case; the first match wins, and null means that no entry
// has the name.
std::shared_ptr<IRegFilterInfo> FindRegistered(IMediaControl& graph, const std::string& name) {
    for (auto& registered : graph.RegFilterCollection())
        if (Upper(registered->Name()) == Upper(name)) return registered;
    return nullptr;
}

std::shared_ptr<IPinInfo> FindPin(IFilterInfo& filter, const std::string& name) {
    for (auto& pin : filter.Pins())
        if (Upper(pin->Name()) == Upper(name)) return pin;
    return nullptr;
}

namespace {

// The graph as the builder sees it, keeping each filter it adds, in order.
class RecordingGraph : public IMediaControl {
public:
    explicit RecordingGraph(std::shared_ptr<IMediaControl> graph) : graph_(std::move(graph)) {}

    void Run() override { graph_->Run(); }
    void Pause() override { graph_->Pause(); }
    void Stop() override { graph_->Stop(); }
    std::int32_t GetState(std::int32_t timeoutMs) override { return graph_->GetState(timeoutMs); }
    // Wraps every entry so that the builder's calls to Filter() pass through Registered. The other
    // methods forward unchanged.
    std::vector<std::shared_ptr<IRegFilterInfo>> RegFilterCollection() override {
        std::vector<std::shared_ptr<IRegFilterInfo>> collection;
        for (auto& registered : graph_->RegFilterCollection())
            collection.push_back(std::make_shared<Registered>(registered, added));
        return collection;
    }

    std::vector<std::shared_ptr<IFilterInfo>> added;

private:
    // Holds a reference to the recording graph's list, so an entry must not be used after that
    // graph is gone.
    class Registered : public IRegFilterInfo {
    public:
        Registered(std::shared_ptr<IRegFilterInfo> registered,
                   std::vector<std::shared_ptr<IFilterInfo>>& added)
            : registered_(std::move(registered)), added_(added) {}
        std::string Name() override { return registered_->Name(); }
        std::shared_ptr<IFilterInfo> Filter() override {
            // The real call runs first, so one that throws records nothing. Each successful call
            // appends an entry, even when it is repeated on the same registered filter.
            added_.push_back(registered_->Filter());
            return added_.back();
        }

    private:
        std::shared_ptr<IRegFilterInfo> registered_;
        std::vector<std::shared_ptr<IFilterInfo>>& added_;
    };

    std::shared_ptr<IMediaControl> graph_;
};

}  // namespace

// The builder works on the recording wrapper while the chain keeps the real graph, so later calls
// do not go through the wrapper. The filters are then told apart by the order in which the builder
// added them.
Chain BuildChain(const std::string& camera,
                 const std::function<void(const std::shared_ptr<IPinInfo>&)>& betweenConnects) {
    Chain chain;
    chain.graph = CreateFilgraphManager();
    auto recording = std::make_shared<RecordingGraph>(chain.graph);
    std::shared_ptr<IFilterInfo> captureFilter;
    std::int16_t result =
        session::BuildGraph(recording, camera + session::kFilterChainAfterCamera,
                            session::kConnections, captureFilter, betweenConnects);
    // The count guards the fixed indices below: entry 0 is the camera, which the builder also
    // hands back as captureFilter, and entries 1 to 3 are the rest of the chain.
    if (result != session::kGraphComplete || recording->added.size() != 4)
        throw std::runtime_error("the graph builder stopped at " + std::to_string(result));
    chain.camera = captureFilter;
    chain.decompressor = recording->added[1];
    chain.converter = recording->added[2];
    chain.renderer = recording->added[3];
    chain.capture = FindPin(*chain.camera, "Capture");
    return chain;
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    return QTest::qWaitFor(done, timeoutMs);
}

bool RunQueuedCalls(int timeoutMs) {
    // Calls queued to one thread run in the order they were queued: once this one has run, so
    // has every call before it. Shared, so that a call that runs after a timeout finds its flag.
    auto ran = std::make_shared<bool>(false);
    // A queued connection posts the call even when the caller is already on the GUI thread; a
    // direct one would set the flag at once and prove nothing about earlier calls.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [ran] { *ran = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&] { return *ran; }, timeoutMs);
}

// If every GetState call waits its full 16 ms, this gives up after about 3.2 seconds. Unlike
// WaitFor, the loop itself processes no GUI events.
bool PollState(IMediaControl& graph, std::int32_t state) {
    for (int poll = 0; poll < 200; ++poll)
        if (graph.GetState(16) == state) return true;
    return false;
}

QImage CurrentImage(IBasicVideo2& video) {
    std::int32_t width = video.VideoWidth(), height = video.VideoHeight();
    // A 40-byte header, then four bytes a pixel without row padding: 640x480 needs 40 + 1,228,800
    // = 1,228,840 bytes. The cast comes first so that the product is computed as size_t.
    std::vector<std::uint8_t> buffer(40 + std::size_t(width) * height * 4);
    std::int32_t size = std::int32_t(buffer.size());
    video.GetCurrentImage(size, buffer.data());
    QImage image(width, height, QImage::Format_RGB32);
    for (int row = 0; row < height; ++row)
        std::memcpy(image.scanLine(height - 1 - row),
                    buffer.data() + 40 + std::size_t(row) * width * 4, std::size_t(width) * 4);
    return image;
}

// Bright with channels close together: (180, 180, 180) passes, while (235, 235, 190) fails because
// its spread is 45.
bool IsLightGrey(QRgb p) {
    int low = std::min({qRed(p), qGreen(p), qBlue(p)}),
        high = std::max({qRed(p), qGreen(p), qBlue(p)});
    return low > 150 && high - low < 40;
}
bool IsYellow(QRgb p) {
    return qRed(p) > 150 && qGreen(p) > 150 && qBlue(p) < 90;
}
bool IsCyan(QRgb p) {
    return qRed(p) < 90 && qGreen(p) > 150 && qBlue(p) > 150;
}
// Blue is bounded on both sides, so a pure bright blue of 255 does not pass.
bool IsDarkBlue(QRgb p) {
    return qRed(p) < 60 && qGreen(p) < 110 && qBlue(p) > 90 && qBlue(p) < 200;
}

std::shared_ptr<GstSample> FirstSample(const std::string& description) {
    gstplatform::EnsureGstInitialized();
    GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
    if (!pipeline) return nullptr;
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    // Blocks for at most five seconds. The caller owns the sample, which stays readable after the
    // pipeline is gone.
    GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 5 * GST_SECOND);
    // GStreamer requires an element to be in the NULL state before its last reference is dropped.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    // gst_bin_get_by_name returned a reference of its own, separate from the one the pipeline
    // holds.
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    return std::shared_ptr<GstSample>(sample, &gst_sample_unref);
}

bool ShowsBars(const QImage& picture) {
    if (picture.isNull()) return false;
    // The width is split into seven bars and each is sampled at its middle. At 640x480 a bar is 91
    // pixels wide, so the samples are at x = 45, 136 and 227 on row 120.
    int y = picture.height() / 4, bar = picture.width() / 7;
    return IsLightGrey(picture.pixel(bar / 2, y)) && IsYellow(picture.pixel(bar + bar / 2, y)) &&
           IsCyan(picture.pixel(2 * bar + bar / 2, y));
}

bool ShowsQuadrants(const QImage& picture) {
    if (picture.isNull()) return false;
    // At 640x480 these are the points (160, 96), (480, 96), (160, 384) and (480, 384), each
    // compared with the colour the pattern code computes for that same pixel.
    for (auto [fx, fy] : {std::pair{0.25, 0.2}, {0.75, 0.2}, {0.25, 0.8}, {0.75, 0.8}}) {
        const int x = int(picture.width() * fx), y = int(picture.height() * fy);
        const QRgb pixel = picture.pixel(x, y);
        if (!fakecam_close(fakecam_background(picture.width(), picture.height(), x, y), qRed(pixel),
                           qGreen(pixel), qBlue(pixel)))
            return false;
    }
    return true;
}

// The decoded file is written beside the JPEG and stays there, so the folder must be writable. The
// conversion gives callers one pixel format whatever the file held.
QImage DecodeWithDjpeg(const std::string& jpeg) {
    const std::string ppm = jpeg + ".ppm";
    if (std::system(("djpeg -outfile '" + ppm + "' '" + jpeg + "'").c_str()) != 0) return {};
    return QImage(QString::fromStdString(ppm)).convertToFormat(QImage::Format_RGB32);
}

// Includes the descriptor that opendir itself holds while counting. It is there on each call, so
// the difference between two counts is unaffected.
int OpenFileCount() {
    return CountEntries("/proc/self/fd");
}
int ThreadCount() {
    return CountEntries("/proc/self/task");
}

StderrCapture::StderrCapture() : saved_(dup(STDERR_FILENO)), file_(std::tmpfile()) {
    // Text already buffered must reach the real stderr before the descriptor is switched.
    // Switching the descriptor rather than the stream also catches code that writes to it
    // directly.
    std::fflush(stderr);
    dup2(fileno(file_), STDERR_FILENO);
}

StderrCapture::~StderrCapture() {
    // Does nothing if the caller has already restored. It must come before fclose, because Restore
    // reads the file.
    Restore();
    std::fclose(file_);
}

std::vector<std::string> StderrCapture::Restore() {
    std::vector<std::string> lines;
    // A second call finds -1 here and returns no lines.
    if (saved_ < 0) return lines;
    // Flushed while the descriptor still points at the file, or the last lines would go to the
    // real stderr and be missing from the result.
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
    // The redirected descriptor shares its offset with file_, so after the writes the position is
    // at the end.
    std::rewind(file_);
    // Lines keep their newline; one longer than 4095 characters comes back as several entries.
    char line[4096];
    while (std::fgets(line, sizeof line, file_)) lines.emplace_back(line);
    return lines;
}

// The weights add up to 1, so white gives 255. A 640x480 picture is judged by 160 x 120 = 19,200
// pixels, and an empty one gives 0.
double MeanBrightness(const QImage& image) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4) {
            const QRgb pixel = image.pixel(x, y);
            sum += 0.299 * qRed(pixel) + 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel);
            ++count;
        }
    return count ? sum / count : 0;
}

}  // namespace graphtest
