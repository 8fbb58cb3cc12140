#include "platform/instances/DBusRunningApplications.h"

#include "platform/instances/InstanceEndpoint.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <algorithm>

namespace qm {
namespace {

const QString instanceInfix = QStringLiteral(".instance");
constexpr qsizetype maxBusNameLength = 255;

// Dot-separated elements of [A-Za-z0-9_-], none empty and none starting with a
// digit, as a bus name's elements must be. A plain loop: a regular expression
// here would map its library into every instance.
bool usableIdentifier(const QString& identifier) {
    bool elementStart = true;
    for (const QChar c : identifier) {
        const char16_t u = c.unicode();
        const bool letter =
            (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_' || u == u'-';
        const bool digit = u >= u'0' && u <= u'9';
        if (u == u'.' && !elementStart)
            elementStart = true;
        else if (letter || (digit && !elementStart))
            elementStart = false;
        else
            return false;
    }
    return !elementStart;
}

bool allDigits(QStringView text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

DBusRunningApplications::DBusRunningApplications(QDBusConnection bus) : bus_(std::move(bus)) {}

DBusRunningApplications::~DBusRunningApplications() {
    primaryWatch_.reset();
    if (!primaryName_.isEmpty())
        bus_.unregisterService(primaryName_);
    if (!registeredName_.isEmpty()) {
        bus_.unregisterService(registeredName_);
        bus_.unregisterObject(QLatin1String(InstanceEndpoint::objectPath));
    }
}

QString DBusRunningApplications::serviceName(const QString& identifier, qint64 processIdentifier) {
    if (!usableIdentifier(identifier) || processIdentifier <= 0)
        return {};
    const QString name = identifier + instanceInfix + QString::number(processIdentifier);
    return name.size() <= maxBusNameLength ? name : QString();
}

RunningApplication DBusRunningApplications::currentApplication() const {
    return {QCoreApplication::applicationPid(), registeredName_};
}

std::vector<RunningApplication>
DBusRunningApplications::runningApplications(const QString& identifier) const {
    std::vector<RunningApplication> found;
    if (!usableIdentifier(identifier) || !bus_.isConnected())
        return found;
    const QString prefix = identifier + instanceInfix;
    const QDBusReply<QStringList> names = bus_.interface()->registeredServiceNames();
    if (!names.isValid())
        return found;
    for (const QString& name : names.value()) {
        if (!name.startsWith(prefix) || !allDigits(QStringView(name).mid(prefix.size())))
            continue;
        // The bus daemon vouches for the owner's process, whatever the name says.
        const QDBusReply<uint> pid = bus_.interface()->servicePid(name);
        if (pid.isValid())
            found.push_back({static_cast<qint64>(pid.value()), name});
    }
    return found;
}

void DBusRunningApplications::terminate(const RunningApplication& application) {
    if (application.address.isEmpty())
        return;
    QDBusMessage quit = QDBusMessage::createMethodCall(
        application.address, QLatin1String(InstanceEndpoint::objectPath),
        QLatin1String(InstanceEndpoint::interfaceName), QStringLiteral("Quit"));
    quit.setAutoStartService(false);
    bus_.send(quit); // no reply awaited
}

bool DBusRunningApplications::registerCurrentApplication(const QString& identifier,
                                                         std::function<void()> onTerminate,
                                                         std::function<void()> onShowPanel) {
    const QString name = serviceName(identifier, QCoreApplication::applicationPid());
    if (name.isEmpty() || !bus_.isConnected() || !registeredName_.isEmpty())
        return false;
    auto endpoint =
        std::make_unique<InstanceEndpoint>(std::move(onTerminate), std::move(onShowPanel));
    const QString path = QLatin1String(InstanceEndpoint::objectPath);
    if (!bus_.registerObject(path, endpoint.get(),
                             QDBusConnection::ExportScriptableSlots |
                                 QDBusConnection::ExportScriptableSignals))
        return false;
    if (!bus_.registerService(name)) {
        bus_.unregisterObject(path);
        return false;
    }
    endpoint_ = std::move(endpoint);
    registeredName_ = name;
    return true;
}

void DBusRunningApplications::setOfferedVersion(const QString& version) {
    if (endpoint_)
        endpoint_->setOfferedVersion(version);
}

RunningApplications::Claim DBusRunningApplications::claimPrimary(const QString& identifier,
                                                                 bool replace,
                                                                 std::function<void()> onReplaced) {
    // The endpoint must be in place before the name is, so a ShowPanel finds it.
    if (registeredName_.isEmpty() || !usableIdentifier(identifier) || !primaryName_.isEmpty())
        return Claim::unavailable;
    QDBusConnectionInterface* bus = bus_.interface();
    // The owner may end between our request and our call: then try again.
    // With `replace`, a running instance gives the name up (each allows it) and ends.
    const auto queueing = replace ? QDBusConnectionInterface::ReplaceExistingService
                                  : QDBusConnectionInterface::DontQueueService;
    // Watched before it is asked for: a later instance may take the name the
    // moment it is granted, and the bus says so once; a watch set up after the
    // grant would miss that, and two instances would run on.
    primaryWatch_ = std::make_unique<QObject>();
    QObject::connect(bus, &QDBusConnectionInterface::serviceUnregistered, primaryWatch_.get(),
                     [this, identifier, onReplaced](const QString& name) {
                         if (name != identifier || primaryName_ != identifier)
                             return;
                         primaryName_.clear();
                         if (onReplaced)
                             onReplaced();
                     });
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
            bus->registerService(identifier, queueing, QDBusConnectionInterface::AllowReplacement);
        if (!reply.isValid())
            break;
        if (reply.value() == QDBusConnectionInterface::ServiceRegistered) {
            primaryName_ = identifier;
            return Claim::primary;
        }
        QDBusMessage show = QDBusMessage::createMethodCall(
            identifier, QLatin1String(InstanceEndpoint::objectPath),
            QLatin1String(InstanceEndpoint::interfaceName), QStringLiteral("ShowPanel"));
        show.setAutoStartService(false);
        const QDBusMessage answer = bus_.call(show, QDBus::Block, 5'000);
        if (answer.type() == QDBusMessage::ReplyMessage) {
            primaryWatch_.reset();
            return Claim::handedOver;
        }
        const QString error = answer.errorName();
        if (error != u"org.freedesktop.DBus.Error.ServiceUnknown" &&
            error != u"org.freedesktop.DBus.Error.NameHasNoOwner")
            break;
    }
    primaryWatch_.reset();
    return Claim::unavailable;
}

} // namespace qm
