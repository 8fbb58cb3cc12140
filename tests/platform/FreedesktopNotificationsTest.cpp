#include "platform/system/FreedesktopNotifications.h"

#include "PrivateBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

using namespace qm;

namespace {

// A notification service that answers Notify the way it is told to.
enum class Answer { id, refusal, wrongType, huge, never, leaves };

class Service final : public QDBusVirtualObject {
public:
    Service(QDBusConnection connection, Answer answer)
        : connection_(std::move(connection)), answer_(answer) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        if (message.member() != QLatin1String("Notify"))
            return false;
        calls_ += 1;
        switch (answer_) {
        case Answer::id:
            connection_.send(message.createReply(QVariant::fromValue(7u)));
            break;
        case Answer::refusal:
            connection_.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.Notifications.Error.Refused"),
                QStringLiteral("no")));
            break;
        case Answer::wrongType:
            connection_.send(message.createReply(QStringLiteral("seven")));
            break;
        case Answer::huge:
            connection_.send(message.createReply(QString(8 << 20, u'x')));
            break;
        case Answer::never:
            break;
        case Answer::leaves:
            QTimer::singleShot(
                0, [name = connection_.name()] { QDBusConnection::disconnectFromBus(name); });
            break;
        }
        return true;
    }

    int calls() const { return calls_; }

private:
    QDBusConnection connection_;
    Answer answer_;
    int calls_ = 0;
};

} // namespace

// Once the service had the notification, whatever its answer's time or shape,
// it counts as shown: a milestone is never told twice. Only no service at all,
// or one that says no, leaves it to be tried again.
TEST(FreedesktopNotifications, ANotificationTheServiceHadCountsAsShown) {
    const struct {
        const char* what;
        std::optional<Answer> answer; // none: no service on the bus
        bool taken;
    } cases[] = {
        {"an id", Answer::id, true},
        {"a wrong-typed reply", Answer::wrongType, true},
        {"an 8 MiB reply", Answer::huge, true},
        {"no answer in time", Answer::never, true},
        {"the service leaves mid-call", Answer::leaves, true},
        {"a refusal", Answer::refusal, false},
        {"no service", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A bus that starts no service on demand: a notification daemon installed
        // here would otherwise be started for the call.
        const test::PrivateBus bus(nullptr, false);
        ASSERT_TRUE(bus.isRunning());
        std::optional<Service> service;
        if (c.answer) {
            QDBusConnection own = bus.connect(QStringLiteral("service"));
            service.emplace(own, *c.answer);
            ASSERT_TRUE(own.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"),
                                                  &*service));
            ASSERT_TRUE(own.registerService(QStringLiteral("org.freedesktop.Notifications")));
        }
        FreedesktopNotifications notifications(
            bus.connection(),
            {QStringLiteral("Quillmark"), QStringLiteral("quillmark"), QStringLiteral("quillmark")},
            500);
        std::optional<bool> taken;
        notifications.post(QStringLiteral("100 days"), QStringLiteral("since March 3"),
                           [&](bool t) { taken = t; });
        ASSERT_TRUE(test::waitFor([&] { return taken.has_value(); }, std::chrono::seconds(30)));
        EXPECT_EQ(*taken, c.taken);
        if (service) {
            EXPECT_EQ(service->calls(), 1);
        }
    }
}
