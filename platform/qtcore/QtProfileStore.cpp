// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qtcore/QtProfileStore.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "platform/qtcore/ConfigurationFolder.h"
#include "platform/toolkit/Logging.h"

namespace qtplatform {

namespace {

using camera::CameraProfile;
using camera::ProfileWrite;
using camera::VideoFormat;

// Keeps each camera's remembered format and control values in the INI file at filePath_. Each read
// or write opens its own QSettings on that path, so the store itself holds no other state. Reads
// pass through Readable, enter the camera's group and leave out what is absent or unusable. Writes
// ask Writable first, set their values in memory, and hand over to Written, which brings them to
// the file and turns the outcome into a ProfileWrite.
constexpr logging::Logger kSettingsLog{logging::Area::Settings, "camera profiles"};

constexpr const char* kFormatKey = "format";
constexpr const char* kControlsGroup = "controls";

// Camera names may hold "/" or "\", which QSettings reads as group separators; they are written
// as %2F and %5C (and "%" itself as %25). QSettings escapes the rest in the file on its own.
QString GroupOf(const std::string& camera) {
    QString group;
    for (QChar c : QString::fromStdString(camera)) {
        // Escaping "%" as well keeps different names in different groups: "A/B" becomes "A%2FB",
        // while a camera really named "A%2FB" becomes "A%252FB".
        if (c == u'%')
            group += QStringLiteral("%25");
        else if (c == u'/')
            group += QStringLiteral("%2F");
        else if (c == u'\\')
            group += QStringLiteral("%5C");
        else
            group += c;
    }
    return group;
}

// False (and a log line) for a file QSettings cannot read; its values are then ignored.
bool Readable(const QSettings& settings) {
    // A file that does not exist yet also gives NoError, so a first run reads as empty and not as
    // damaged.
    if (settings.status() == QSettings::NoError) return true;
    kSettingsLog.Warning("the camera settings file %s is damaged; its values are ignored",
                         settings.fileName().toUtf8().constData());
    return false;
}

// False (and a log line) for a file the user made read-only: it is left as it is, also by root,
// whom the file system lets write anything, as Settings.txt is.
bool Writable(const std::string& path) {
    const QFileInfo file(QString::fromStdString(path));
    // A missing file passes, since the first write makes it. One write bit of any class is enough:
    // mode 0444 is refused, 0644 passes even if the file belongs to another user, and that failure
    // then shows in Written.
    if (!file.exists() ||
        (file.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther)))
        return true;
    kSettingsLog.Warning("could not write the camera settings to %s: it is read-only",
                         path.c_str());
    return false;
}

ProfileWrite Written(QSettings& settings, const std::string& filePath) {
    // Without this sync QSettings would write at some later time, and the status read next could
    // not tell whether the file was reached.
    settings.sync();
    ProfileWrite write{settings.status() == QSettings::NoError, filePath};
    if (!write.written)
        kSettingsLog.Warning("could not write the camera settings to %s", write.filePath.c_str());
    return write;
}

}  // namespace

std::shared_ptr<QtProfileStore> QtProfileStore::OfUser() {
    return std::make_shared<QtProfileStore>((ConfigurationFolder() / "cameras.ini").string());
}

CameraProfile QtProfileStore::Read(const std::string& camera) const {
    // The two parts are read separately, so a format that does not parse does not cost the camera
    // its controls.
    return {RememberedFormat(camera), RememberedControls(camera)};
}

std::optional<VideoFormat> QtProfileStore::RememberedFormat(const std::string& camera) const {
    QSettings settings(QString::fromStdString(filePath_), QSettings::IniFormat);
    if (!Readable(settings)) return std::nullopt;
    settings.beginGroup(GroupOf(camera));
    // A camera with no stored format is an ordinary case and returns without a log line, unlike
    // text that fails to parse below.
    if (!settings.contains(kFormatKey)) return std::nullopt;
    std::string text = settings.value(kFormatKey).toString().toStdString();
    std::optional<VideoFormat> format = VideoFormat::Parse(text);
    if (!format)
        kSettingsLog.Warning("ignoring the remembered format \"%s\" of %s in %s", text.c_str(),
                             camera.c_str(), filePath_.c_str());
    return format;
}

std::map<std::string, int> QtProfileStore::RememberedControls(const std::string& camera) const {
    QSettings settings(QString::fromStdString(filePath_), QSettings::IniFormat);
    std::map<std::string, int> controls;
    if (!Readable(settings)) return controls;
    settings.beginGroup(GroupOf(camera));
    settings.beginGroup(kControlsGroup);
    for (const QString& key : settings.childKeys()) {
        // toInt gives 0 for text that is no number, so this flag is what tells a stored 0 from a
        // bad entry. One bad entry is skipped and the others are kept.
        bool number = false;
        int value = settings.value(key).toInt(&number);
        if (number)
            controls[key.toStdString()] = value;
        else
            kSettingsLog.Warning("ignoring the remembered value of %s for %s",
                                 key.toUtf8().constData(), camera.c_str());
    }
    return controls;
}

ProfileWrite QtProfileStore::WriteFormat(const std::string& camera, const VideoFormat& format) {
    if (!Writable(filePath_)) return {false, filePath_};
    QSettings settings(QString::fromStdString(filePath_), QSettings::IniFormat);
    settings.beginGroup(GroupOf(camera));
    settings.setValue(kFormatKey, QString::fromStdString(format.Serialize()));
    settings.endGroup();
    return Written(settings, filePath_);
}

ProfileWrite QtProfileStore::WriteControls(const std::string& camera,
                                           const std::map<std::string, int>& controls) {
    if (!Writable(filePath_)) return {false, filePath_};
    QSettings settings(QString::fromStdString(filePath_), QSettings::IniFormat);
    settings.beginGroup(GroupOf(camera));
    // Clears the old group first, so that controls missing from the new map do not linger: with
    // brightness and gain stored and only gain passed, brightness is gone afterwards. An empty map
    // leaves no controls. The format key lies outside this group and stays.
    settings.remove(kControlsGroup);
    settings.beginGroup(kControlsGroup);
    for (const auto& [key, value] : controls) settings.setValue(QString::fromStdString(key), value);
    settings.endGroup();
    settings.endGroup();
    return Written(settings, filePath_);
}

}  // namespace qtplatform
