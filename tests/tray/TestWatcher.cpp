#include "TestWatcher.h"

#include "DBusProbe.h"
#include "StatusNotifierWatcher.h"

#include <QUuid>
#include <stdexcept>

namespace qm::test {

TestWatcher::TestWatcher(const PrivateBus& bus)
    : connectionName_(QStringLiteral("watcher-") + QUuid::createUuid().toString(QUuid::Id128)),
      connection_(bus.connect(connectionName_)), watcher_(new StatusNotifierWatcher) {
    if (!connection_.registerObject(QStringLiteral("/StatusNotifierWatcher"), watcher_,
                                    QDBusConnection::ExportScriptableContents |
                                        QDBusConnection::ExportAllProperties) ||
        !connection_.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")))
        throw std::runtime_error("could not start the watcher");
    // Registered first: QtDBus gives the object helpers that must move along with it.
    watcher_->moveToThread(&thread_);
    thread_.start();
}

TestWatcher::~TestWatcher() {
    connection_.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    connection_.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    QDBusConnection::disconnectFromBus(connectionName_);
    // Ended in its own thread, where QtDBus expects its signals.
    QObject::connect(&thread_, &QThread::finished, watcher_, &QObject::deleteLater);
    thread_.quit();
    thread_.wait();
}

} // namespace qm::test
