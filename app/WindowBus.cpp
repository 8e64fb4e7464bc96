// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/WindowBus.h"

#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QMetaObject>

namespace app {
namespace {

// A snapshot waits for the picture to settle (at most a few seconds) and for the file to be
// written; a window that has not answered by then is stuck.
constexpr int kSnapReplyLimitMs = 20000;
// A window that takes longer counts as not brought forward: the client's Activate returns false,
// and main then opens a window of its own.
constexpr int kActivateReplyLimitMs = 5000;
// Both sides must use the same name: Snap sends it with the handler's reason, and the client
// recognises the window's own refusal by it.
constexpr char kSnapFailedError[] = "io.github.stillframe.Stillframe.Error.SnapFailed";
constexpr int kServeReplyLimitMs = 10000;
constexpr char kServeFailedError[] = "io.github.stillframe.Stillframe.Error.ServeFailed";

}  // namespace

WindowBusService::WindowBusService(Handlers handlers, QDBusConnection bus)
    : handlers_(std::move(handlers)), bus_(std::move(bus)) {}

// Only a service whose ClaimName succeeded has anything to give back; after Taken or NoBus neither
// the name nor the object is left registered.
WindowBusService::~WindowBusService() {
    if (!claimed_) return;
    bus_.unregisterObject(QLatin1String(kWindowBusPath));
    bus_.unregisterService(QLatin1String(kWindowBusName));
}

// The name comes first, so a process that finds it taken exports nothing. claimed_ is set once
// both steps have succeeded, and the destructor relies on that.
WindowBusService::Claim WindowBusService::ClaimName() {
    if (!bus_.isConnected()) return Claim::NoBus;
    QDBusConnectionInterface* const names = bus_.interface();
    if (!names) return Claim::NoBus;
    // Not queued: a second window waiting for the name would only fight for the camera.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = names->registerService(
        QLatin1String(kWindowBusName), QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) return Claim::NoBus;
    if (reply.value() != QDBusConnectionInterface::ServiceRegistered) return Claim::Taken;
    // Every public slot becomes a method on the bus, so a slot added to the class can be called by
    // other processes too.
    if (!bus_.registerObject(QLatin1String(kWindowBusPath), this,
                             QDBusConnection::ExportAllSlots)) {
        // Keeping the name without the object would make WindowRuns true for a window whose calls
        // all fail.
        names->unregisterService(QLatin1String(kWindowBusName));
        return Claim::NoBus;
    }
    claimed_ = true;
    return Claim::Claimed;
}

void WindowBusService::Activate() {
    if (handlers_.activate) handlers_.activate();
}

// A direct call returns the path or the reason as plain text, with nothing to tell them apart; a
// call over the bus gets a reply or an error instead.
QString WindowBusService::Snap(const QString& file) {
    // Handler and file are copied, because the queued call runs after this method has returned and
    // its reference parameter may be gone.
    const auto take = [handler = handlers_.snap, file] {
        return handler ? handler(file) : BusSnapshot{false, QStringLiteral("No window.")};
    };
    if (!calledFromDBus()) return take().pathOrReason;
    // The answer is sent when the snapshot is written: the bus's call returns now, and the
    // snapshot is taken from the window's own event loop, as a click on Snap+Save would be,
    // not from inside the bus's dispatch.
    setDelayedReply(true);
    // message() and connection() are valid only during the bus's call, so they are captured now.
    // With this object as context, Qt drops the queued call if the service is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [take, request = message(), bus = connection()] {
            const BusSnapshot snapshot = take();
            bus.send(snapshot.written ? request.createReply(snapshot.pathOrReason)
                                      : request.createErrorReply(QLatin1String(kSnapFailedError),
                                                                 snapshot.pathOrReason));
        },
        Qt::QueuedConnection);
    // The delayed reply is set, so Qt does not send this empty string to the caller.
    return {};
}

// Unlike Snap, the handler runs inside the bus's dispatch, and the caller waits until it returns.
QString WindowBusService::Serve(const QStringList& request) {
    const BusServing answer = handlers_.serve ? handlers_.serve(request)
                                              : BusServing{false, QStringLiteral("No window.")};
    // sendErrorReply also marks the reply as delayed, so the string returned below is not sent as
    // a second answer.
    if (!answer.done && calledFromDBus())
        sendErrorReply(QLatin1String(kServeFailedError), answer.urlOrReason);
    return answer.urlOrReason;
}

WindowBusClient::WindowBusClient(QDBusConnection bus) : bus_(std::move(bus)) {}

// The bus itself is asked, not the window, so a stuck window still counts as running; the time
// limits of the calls below deal with that.
bool WindowBusClient::WindowRuns() const {
    if (!bus_.isConnected() || !bus_.interface()) return false;
    const QDBusReply<bool> reply =
        bus_.interface()->isServiceRegistered(QLatin1String(kWindowBusName));
    return reply.isValid() && reply.value();
}

bool WindowBusClient::Activate() const {
    if (!WindowRuns()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(kWindowBusName), QLatin1String(kWindowBusPath),
        QLatin1String(kWindowBusInterface), QStringLiteral("Activate"));
    return bus_.call(call, QDBus::Block, kActivateReplyLimitMs).type() ==
           QDBusMessage::ReplyMessage;
}

// After WindowRuns any failure gives a BusSnapshot with written false, also when the window quits
// between the check and the call.
std::optional<BusSnapshot> WindowBusClient::Snap(const QString& absoluteFile) const {
    if (!WindowRuns()) return std::nullopt;
    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(kWindowBusName), QLatin1String(kWindowBusPath),
                                       QLatin1String(kWindowBusInterface), QStringLiteral("Snap"));
    call << absoluteFile;
    const QDBusMessage reply = bus_.call(call, QDBus::Block, kSnapReplyLimitMs);
    // A reply without an argument carries no path, so it falls through to the last return.
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        return BusSnapshot{true, reply.arguments().front().toString()};
    }
    if (reply.type() == QDBusMessage::ErrorMessage &&
        reply.errorName() == QLatin1String(kSnapFailedError)) {
        return BusSnapshot{false, reply.errorMessage()};
    }
    // The window went away or did not answer in time.
    return BusSnapshot{false, reply.errorMessage().isEmpty()
                                  ? QStringLiteral("The Stillframe window did not answer.")
                                  : reply.errorMessage()};
}

// The error's name is not checked here: a refusal by the window and a timeout both become done
// false with the error's message.
std::optional<BusServing> WindowBusClient::Serve(const QStringList& request) const {
    if (!WindowRuns()) return std::nullopt;
    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(kWindowBusName), QLatin1String(kWindowBusPath),
                                       QLatin1String(kWindowBusInterface), QStringLiteral("Serve"));
    // The whole list is one argument, an array of strings, as the Serve slot takes it.
    call << request;
    const QDBusMessage reply = bus_.call(call, QDBus::Block, kServeReplyLimitMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        return BusServing{true, reply.arguments().front().toString()};
    return BusServing{false, reply.errorMessage().isEmpty()
                                 ? QStringLiteral("The Stillframe window did not answer.")
                                 : reply.errorMessage()};
}

}  // namespace app
