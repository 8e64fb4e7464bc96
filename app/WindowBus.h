// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The running window's commands on the session bus: a second start of the program brings the
// window to the front instead of opening another one that fights for the camera, and
// `stillframe --snap` asks the window for a snapshot of its running camera, and
// `stillframe --serve` asks it to share its running camera over HTTP. The bus name is the
// application's ID, so one window per user session answers. Only the user's own processes can
// reach the session bus. GUI thread only.

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace app {

inline constexpr char kWindowBusName[] = "io.github.stillframe.Stillframe";
inline constexpr char kWindowBusPath[] = "/io/github/stillframe/Stillframe";
inline constexpr char kWindowBusInterface[] = "io.github.stillframe.Stillframe";

// What a snapshot asked for over the bus came to: the path written, or why nothing was.
struct BusSnapshot {
    bool written = false;
    QString pathOrReason;
};

// What a serving request over the bus came to: the window serves (its address) or stopped
// serving, or why not.
struct BusServing {
    bool done = false;
    QString urlOrReason;
};

// The window's side: holds the bus name while the window lives.
class WindowBusService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.github.stillframe.Stillframe")

public:
    struct Handlers {
        std::function<void()> activate;
        // `file`: an absolute path, or empty for the next free name in the save folder.
        std::function<BusSnapshot(const QString& file)> snap;
        // `request`: the address (or "off"), then the password, certificate and key files
        // (absolute paths, or empty).
        std::function<BusServing(const QStringList& request)> serve;
    };
    enum class Claim {
        Claimed,  // this process answers from now on
        Taken,    // another window answers: ask it (WindowBusClient)
        NoBus,    // no session bus: go on without one
    };

    explicit WindowBusService(Handlers handlers,
                              QDBusConnection bus = QDBusConnection::sessionBus());
    ~WindowBusService() override;

    // Exports the object and asks for the bus name; the name is kept only when it was free.
    Claim ClaimName();

public Q_SLOTS:
    void Activate();
    // Replies with the path written, or with an error whose message says why not.
    QString Snap(const QString& file);
    // Replies with the address served (or "stopped"), or with an error saying why not.
    QString Serve(const QStringList& request);

private:
    Handlers handlers_;
    QDBusConnection bus_;
    bool claimed_ = false;
};

// The asking side, in a second start of the program.
class WindowBusClient {
public:
    explicit WindowBusClient(QDBusConnection bus = QDBusConnection::sessionBus());

    // False when no window holds the name (or there is no bus).
    bool WindowRuns() const;
    bool Activate() const;
    // Nullopt when no window could be asked; else what it answered.
    std::optional<BusSnapshot> Snap(const QString& absoluteFile) const;
    // Nullopt when no window could be asked; else what it answered.
    std::optional<BusServing> Serve(const QStringList& request) const;

private:
    QDBusConnection bus_;
};

}  // namespace app
