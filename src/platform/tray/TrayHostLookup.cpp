/*
 * Turns the owner of the watcher's bus name into a TrayHost. The bus gives the owner's process id,
 * /proc gives that process's name and arguments, and TrayHost::of judges them together with the
 * desktop's name. Both start() and a change of owner go through lookUp, which numbers its requests
 * so that an answer to an older one is dropped. A failed call leaves host_ as it was.
 */
#include "platform/tray/TrayHostLookup.h"

#include "platform/tray/BusCall.h"
#include "platform/tray/WatcherRegistration.h"

#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QFile>
#include <QFileInfo>

namespace qm {
namespace {

// An entry that cannot be opened, such as that of a process that has just ended, reads as empty;
// longer ones are cut at 64 KiB.
QByteArray readProc(quint32 pid, const char* entry) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(entry)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(64 * 1024);
}

TrayHost hostOfProcess(quint32 pid) {
    QString name = QString::fromLocal8Bit(readProc(pid, "comm")).trimmed();
    QStringList arguments;
    for (const QByteArray& argument : readProc(pid, "cmdline").split('\0'))
        if (!argument.isEmpty())
            arguments << QString::fromLocal8Bit(argument);
    // comm is cut at 15 characters; the executable's own name is whole.
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    // The executable's name is taken only where it continues comm. A script whose comm differs
    // from its interpreter's name keeps comm, while an empty comm is a prefix of anything and
    // gives way.
    if (!exe.isEmpty() && QFileInfo(exe).fileName().startsWith(name))
        name = QFileInfo(exe).fileName();
    return TrayHost::of(name, arguments, qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
}

} // namespace

TrayHostLookup::TrayHostLookup(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)),
      serviceWatcher_(WatcherRegistration::watcherService, bus_,
                      QDBusServiceWatcher::WatchForOwnerChange) {
    connect(&serviceWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            &TrayHostLookup::ownerChanged);
}

void TrayHostLookup::start() {
    lookUp(WatcherRegistration::watcherService);
}

void TrayHostLookup::ownerChanged(const QString&, const QString&, const QString& newOwner) {
    // An empty new owner means the name was released, so there is no process to ask about.
    if (!newOwner.isEmpty())
        lookUp(newOwner);
}

void TrayHostLookup::lookUp(const QString& owner) {
    const quint64 request = ++request_;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
    call << owner;
    callLater(bus_, call, this, [this, request](const QDBusPendingCall& answer) {
        if (request != request_)
            return;
        const QDBusPendingReply<quint32> reply = answer;
        // No owner (yet): the watcher that comes later is looked up then.
        if (reply.isError())
            return;
        host_ = hostOfProcess(reply.value());
        emit found(host_);
    });
}

} // namespace qm
