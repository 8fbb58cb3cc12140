/*
 * Lets running instances of a program find one another on D-Bus and ask each other to quit. An
 * instance registers an object that takes the Quit call and a bus name made of the identifier and
 * its process id. Others list the bus names with that prefix and send Quit to the address found.
 * The registered name doubles as the mark that registration succeeded.
 */
#include "DBusRunningApplications.h"

#include "InstanceEndpoint.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QRegularExpression>
#include <algorithm>

namespace qm {
namespace {

const QString instanceInfix = QStringLiteral(".instance");
constexpr qsizetype maxBusNameLength = 255;

// Dot-separated elements, none starting with a digit. A single element is enough, as the instance
// suffix adds the second one a bus name needs.
bool usableIdentifier(const QString& identifier) {
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z_-][A-Za-z0-9_-]*(\\.[A-Za-z_-][A-Za-z0-9_-]*)*$"));
    return pattern.match(identifier).hasMatch();
}

// The empty check matters because all_of accepts an empty range.
bool allDigits(QStringView text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

DBusRunningApplications::DBusRunningApplications(QDBusConnection bus) : bus_(std::move(bus)) {}

DBusRunningApplications::~DBusRunningApplications() {
    // Runs before the members are destroyed, so the bus lets go of the endpoint while it still
    // exists.
    if (!registeredName_.isEmpty()) {
        bus_.unregisterService(registeredName_);
        bus_.unregisterObject(QLatin1String(InstanceEndpoint::objectPath));
    }
}

// For example, org.example.App and 42 give org.example.App.instance42. An empty result means no
// valid name can be made.
QString DBusRunningApplications::serviceName(const QString& identifier, qint64 processIdentifier) {
    if (!usableIdentifier(identifier) || processIdentifier <= 0)
        return {};
    const QString name = identifier + instanceInfix + QString::number(processIdentifier);
    return name.size() <= maxBusNameLength ? name : QString();
}

// The address is empty until registration has succeeded.
RunningApplication DBusRunningApplications::currentApplication() const {
    return {QCoreApplication::applicationPid(), registeredName_};
}

// The caller's own instance is in the result too if it registered under this identifier.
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
        // An owner that left the bus since the listing has no process id to report and is skipped.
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
    // Otherwise the bus could start a service just to tell it to quit.
    quit.setAutoStartService(false);
    bus_.send(quit); // no reply awaited
}

bool DBusRunningApplications::registerCurrentApplication(const QString& identifier,
                                                         std::function<void()> onTerminate) {
    const QString name = serviceName(identifier, QCoreApplication::applicationPid());
    if (name.isEmpty() || !bus_.isConnected() || !registeredName_.isEmpty())
        return false;
    auto endpoint = std::make_unique<InstanceEndpoint>(std::move(onTerminate));
    const QString path = QLatin1String(InstanceEndpoint::objectPath);
    // The object goes first, so whoever sees the name can already reach Quit.
    if (!bus_.registerObject(path, endpoint.get(), QDBusConnection::ExportScriptableSlots))
        return false;
    if (!bus_.registerService(name)) {
        bus_.unregisterObject(path);
        return false;
    }
    // The bus connection does not own the object, so it is kept here for as long as it is
    // registered.
    endpoint_ = std::move(endpoint);
    registeredName_ = name;
    return true;
}

} // namespace qm
