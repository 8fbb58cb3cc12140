#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QStringList>

namespace qm::test {

// Records the D-Bus signals of one object as a host receives them.
class SignalRecorder final : public QObject {
    Q_OBJECT
public:
    SignalRecorder(QDBusConnection bus, const QString& service, const QString& path,
                   const QString& interface, const QStringList& names);

    QStringList names() const;
    const QList<QDBusMessage>& messages() const { return messages_; }
    void clear() { messages_.clear(); }

public slots:
    void record(const QDBusMessage& message) { messages_.append(message); }

private:
    QList<QDBusMessage> messages_;
};

} // namespace qm::test
