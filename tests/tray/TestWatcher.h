#pragma once

#include <QDBusConnection>
#include <QThread>

namespace qm::test {

class PrivateBus;
class StatusNotifierWatcher;

// A StatusNotifierWatcher on its own connection and thread, as a host's
// watcher runs in another process, for the life of the object.
class TestWatcher {
public:
    explicit TestWatcher(const PrivateBus& bus);
    ~TestWatcher();
    TestWatcher(const TestWatcher&) = delete;
    TestWatcher& operator=(const TestWatcher&) = delete;

    StatusNotifierWatcher& watcher() { return *watcher_; }

private:
    QString connectionName_;
    QDBusConnection connection_;
    QThread thread_;
    StatusNotifierWatcher* watcher_; // deletes itself when the thread ends
};

} // namespace qm::test
