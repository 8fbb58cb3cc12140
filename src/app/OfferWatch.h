#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>

class QDBusServiceWatcher;

namespace qm {

// What the running instance of a counter offers of a newer build, followed
// over the session bus: it answers when asked, announces each change, and
// offers nothing once it has ended. Without such an instance there is no offer.
class OfferWatch final : public QObject {
    Q_OBJECT
public:
    // `service`: the bus name the instance holds; `changed` runs after each change.
    OfferWatch(QDBusConnection bus, QString service, std::function<void()> changed);

    // The offered version; empty for none.
    const QString& version() const { return version_; }

private Q_SLOTS:
    void offerChanged(const QString& version);

private:
    void ask();
    void set(const QString& version);

    QDBusConnection bus_;
    QString service_;
    std::function<void()> changed_;
    QDBusServiceWatcher* watcher_;
    QString version_;
};

} // namespace qm
