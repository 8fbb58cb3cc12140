#include "TrayItem.h"

#include "DBusProbe.h"
#include "EmbeddedTrayIcon.h"
#include "SignalRecorder.h"
#include "SniTypes.h"
#include "StatusNotifierWatcher.h"
#include "TestWatcher.h"
#include "TrayButton.h"
#include "TrayStatusBar.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QMenu>
#include <QRegularExpression>
#include <QtEndian>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>

namespace qm {
namespace {

using test::PrivateBus;
using test::TestWatcher;
using test::waitFor;
using Presentation = TrayItem::Presentation;

const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QColor accent = QColor::fromRgbF(0.886f, 0.337f, 0.169f);

int connectionCount = 0;

class TrayItemTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        bus_ = new PrivateBus;
        // Nothing here may reach the user's own session bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().toUtf8());
    }
    static void TearDownTestSuite() {
        delete bus_;
        bus_ = nullptr;
    }

    // A connection of the program under test, and one of the host looking at it.
    QDBusConnection appBus = bus_->connect(QStringLiteral("app-%1").arg(++connectionCount));
    QDBusConnection hostBus = bus_->connect(QStringLiteral("host-%1").arg(connectionCount));

    std::unique_ptr<TrayItem> makeItem() {
        TrayStatusBar bar(appBus);
        auto item = bar.statusItem(StatusBar::variableLength);
        return std::unique_ptr<TrayItem>(dynamic_cast<TrayItem*>(item.release()));
    }

    static bool presentedAs(const TrayItem& item, Presentation presentation) {
        return waitFor([&] { return item.presentation() == presentation; });
    }

    QVariantMap itemProperties(const TrayItem& item) {
        return test::readAllProperties(hostBus, item.serviceName(), TrayItem::itemPath,
                                       itemInterface);
    }

    void call(const TrayItem& item, const QString& method, const QVariantList& args) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            item.serviceName(), TrayItem::itemPath, itemInterface, method);
        message.setArguments(args);
        ASSERT_EQ(test::callAndWait(hostBus, message).type(), QDBusMessage::ReplyMessage);
    }

    static inline PrivateBus* bus_ = nullptr;
};

template <typename T> T fromBus(const QVariant& value) {
    T result{};
    value.value<QDBusArgument>() >> result;
    return result;
}

bool containsColor(const SniPixmap& pixmap, const QColor& color) {
    const auto* pixels = reinterpret_cast<const quint32*>(pixmap.bytes.constData());
    for (qsizetype i = 0; i < pixmap.bytes.size() / 4; ++i) {
        const QColor pixel = QColor::fromRgba(qFromBigEndian(pixels[i]));
        if (pixel.alpha() == 255 && std::abs(pixel.red() - color.red()) <= 3 &&
            std::abs(pixel.green() - color.green()) <= 3 &&
            std::abs(pixel.blue() - color.blue()) <= 3)
            return true;
    }
    return false;
}

TEST_F(TrayItemTest, RegistersUnderItsOwnBusNameWithAWatcherThatReadsItFirst) {
    TestWatcher host(*bus_);
    auto item = makeItem();
    item->button()->setTitle(QStringLiteral("12 days"));

    ASSERT_TRUE(presentedAs(*item, Presentation::statusNotifier));
    const QRegularExpression name(QStringLiteral("^org\\.kde\\.StatusNotifierItem-%1-\\d+$")
                                      .arg(QCoreApplication::applicationPid()));
    EXPECT_TRUE(name.match(item->serviceName()).hasMatch()) << item->serviceName().toStdString();
    EXPECT_EQ(host.watcher().registeredItems(),
              QStringList{item->serviceName() + TrayItem::itemPath});
    // The host read the title while the registration was still open.
    EXPECT_EQ(host.watcher().labelsAtRegistration(), QStringList{QStringLiteral("12 days")});
}

TEST_F(TrayItemTest, DescribesItselfAndNamesAMenuThatExists) {
    TestWatcher host(*bus_);
    auto item = makeItem();
    ASSERT_TRUE(presentedAs(*item, Presentation::statusNotifier));

    const QVariantMap properties = itemProperties(*item);
    EXPECT_EQ(properties.value(QStringLiteral("Category")), QStringLiteral("ApplicationStatus"));
    EXPECT_EQ(properties.value(QStringLiteral("Id")), QStringLiteral("quillmark"));
    EXPECT_EQ(properties.value(QStringLiteral("Status")), QStringLiteral("Active"));
    EXPECT_EQ(properties.value(QStringLiteral("WindowId")), 0);
    EXPECT_EQ(properties.value(QStringLiteral("ItemIsMenu")), false);
    EXPECT_EQ(properties.value(QStringLiteral("IconName")), QString());
    EXPECT_TRUE(
        fromBus<SniPixmapList>(properties.value(QStringLiteral("OverlayIconPixmap"))).isEmpty());
    EXPECT_TRUE(
        fromBus<SniPixmapList>(properties.value(QStringLiteral("AttentionIconPixmap"))).isEmpty());

    const QString menu = properties.value(QStringLiteral("Menu")).value<QDBusObjectPath>().path();
    ASSERT_EQ(menu, TrayItem::menuPath);
    QDBusMessage layout = QDBusMessage::createMethodCall(item->serviceName(), menu,
                                                         QStringLiteral("com.canonical.dbusmenu"),
                                                         QStringLiteral("GetLayout"));
    layout << 0 << -1 << QStringList();
    const QDBusMessage reply = test::callAndWait(hostBus, layout);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    ASSERT_EQ(reply.arguments().size(), 2);
    const auto root = fromBus<DBusMenuLayoutItem>(reply.arguments().at(1));
    EXPECT_EQ(root.id, 0);
    EXPECT_TRUE(root.children.isEmpty());
    EXPECT_EQ(test::readProperty(hostBus, item->serviceName(), menu,
                                 QStringLiteral("com.canonical.dbusmenu"),
                                 QStringLiteral("Version")),
              3u);

    // Asking for an entry the menu does not have is an error, not an empty answer.
    QDBusMessage missing = QDBusMessage::createMethodCall(item->serviceName(), menu,
                                                          QStringLiteral("com.canonical.dbusmenu"),
                                                          QStringLiteral("GetLayout"));
    missing << 7 << -1 << QStringList();
    EXPECT_EQ(test::callAndWait(hostBus, missing).type(), QDBusMessage::ErrorMessage);
}

struct TitleCase {
    const char* name;
    AttributedTitle title;
    bool plain;
    QString label;
    bool hasAccent;
};

void PrintTo(const TitleCase& c, std::ostream* out) {
    *out << c.name;
}

class TrayItemTitleTest : public TrayItemTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(TrayItemTitleTest, EveryPropertyFollowsTheTitleAndHostsAreTold) {
    const TitleCase& c = GetParam();
    TestWatcher host(*bus_);
    auto item = makeItem();
    item->button()->setTitle(QStringLiteral("Set start date"));
    ASSERT_TRUE(presentedAs(*item, Presentation::statusNotifier));
    test::SignalRecorder heard(hostBus, item->serviceName(), TrayItem::itemPath, itemInterface,
                               {QStringLiteral("NewTitle"), QStringLiteral("NewIcon"),
                                QStringLiteral("NewToolTip"), QStringLiteral("XAyatanaNewLabel")});
    itemProperties(*item); // the host's match rules are in place once this returns

    if (c.plain)
        item->button()->setTitle(c.title.front().text);
    else
        item->button()->setAttributedTitle(c.title);

    EXPECT_EQ(item->button()->title(), c.label);
    const QVariantMap properties = itemProperties(*item);
    EXPECT_EQ(properties.value(QStringLiteral("XAyatanaLabel")), c.label);
    EXPECT_EQ(properties.value(QStringLiteral("XAyatanaLabelGuide")), c.label);
    EXPECT_EQ(properties.value(QStringLiteral("Title")), c.label);
    EXPECT_EQ(fromBus<SniToolTip>(properties.value(QStringLiteral("ToolTip"))).title, c.label);

    const auto icons = fromBus<SniPixmapList>(properties.value(QStringLiteral("IconPixmap")));
    ASSERT_FALSE(icons.isEmpty());
    for (const SniPixmap& icon : icons) {
        EXPECT_GT(icon.width, 0);
        EXPECT_GT(icon.height, 0);
        EXPECT_EQ(icon.bytes.size(), qsizetype(icon.width) * icon.height * 4);
        EXPECT_EQ(containsColor(icon, accent), c.hasAccent);
    }

    ASSERT_TRUE(waitFor([&] { return heard.messages().size() >= 4; }));
    EXPECT_EQ(heard.names(),
              (QStringList{QStringLiteral("NewTitle"), QStringLiteral("NewIcon"),
                           QStringLiteral("NewToolTip"), QStringLiteral("XAyatanaNewLabel")}));
    EXPECT_EQ(heard.messages().last().arguments(), (QVariantList{c.label, c.label}));
}

INSTANTIATE_TEST_SUITE_P(
    Titles, TrayItemTitleTest,
    ::testing::Values(
        TitleCase{"PlainCount",
                  {{QStringLiteral("12 days"), {}, {}}},
                  true,
                  QStringLiteral("12 days"),
                  false},
        TitleCase{
            "OneDay", {{QStringLiteral("1 day"), {}, {}}}, true, QStringLiteral("1 day"), false},
        TitleCase{"CountWithUpdateMarker",
                  {{QStringLiteral("12 days "), {}, {}}, {QStringLiteral("\u25CF"), accent, 8.0}},
                  false,
                  QStringLiteral("12 days \u25CF"),
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrayItemTest, SettingTheSameTitleAgainTellsHostsNothing) {
    TestWatcher host(*bus_);
    auto item = makeItem();
    item->button()->setTitle(QStringLiteral("12 days"));
    ASSERT_TRUE(presentedAs(*item, Presentation::statusNotifier));
    test::SignalRecorder heard(hostBus, item->serviceName(), TrayItem::itemPath, itemInterface,
                               {QStringLiteral("NewTitle"), QStringLiteral("NewIcon"),
                                QStringLiteral("XAyatanaNewLabel")});
    itemProperties(*item);

    item->button()->setTitle(QStringLiteral("12 days"));
    item->button()->setTitle(QStringLiteral("13 days"));

    ASSERT_TRUE(waitFor([&] { return heard.messages().size() >= 3; }));
    waitFor([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(heard.messages().size(), 3);
    EXPECT_EQ(heard.messages().last().arguments().value(0), QStringLiteral("13 days"));
}

class TrayItemClickTest : public TrayItemTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TrayItemClickTest, RunsTheActionOnceAtThePointTheHostReported) {
    TestWatcher host(*bus_);
    auto item = makeItem();
    ASSERT_TRUE(presentedAs(*item, Presentation::statusNotifier));
    StatusItemButton* button = item->button();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->clickPoint(), std::nullopt);
    int runs = 0;
    std::optional<QPoint> pointSeen;
    button->setAction([&] {
        ++runs;
        pointSeen = button->clickPoint();
    });

    call(*item, QString::fromLatin1(GetParam()), {612, 14});

    ASSERT_TRUE(waitFor([&] { return runs > 0; }));
    waitFor([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(pointSeen, QPoint(612, 14));
}

INSTANTIATE_TEST_SUITE_P(HostsDiffer, TrayItemClickTest,
                         ::testing::Values("Activate", "SecondaryActivate", "ContextMenu"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(TrayItemTest, RegistersAgainWhenTheWatcherGoesAwayAndComesBack) {
    auto first = std::make_unique<TestWatcher>(*bus_);
    auto item = makeItem();
    item->button()->setTitle(QStringLiteral("12 days"));
    ASSERT_TRUE(presentedAs(*item, Presentation::statusNotifier));

    first.reset();
    ASSERT_TRUE(presentedAs(*item, Presentation::embedded));

    item->button()->setTitle(QStringLiteral("13 days"));
    TestWatcher second(*bus_);
    ASSERT_TRUE(presentedAs(*item, Presentation::statusNotifier));
    EXPECT_EQ(second.watcher().registeredItems(),
              QStringList{item->serviceName() + TrayItem::itemPath});
    EXPECT_EQ(second.watcher().labelsAtRegistration(), QStringList{QStringLiteral("13 days")});
}

TEST_F(TrayItemTest, WithoutAWatcherFallsBackAtOnceAndSwitchesWhenOneAppears) {
    auto item = makeItem();
    item->button()->setTitle(QStringLiteral("12 days"));
    // A blocking registration would hang here for the bus's 25 s timeout.
    ASSERT_TRUE(presentedAs(*item, Presentation::embedded));
    EXPECT_EQ(item->button()->title(), QStringLiteral("12 days"));

    TestWatcher host(*bus_);
    ASSERT_TRUE(presentedAs(*item, Presentation::statusNotifier));
    EXPECT_EQ(host.watcher().labelsAtRegistration(), QStringList{QStringLiteral("12 days")});
}

TEST_F(TrayItemTest, WithoutABusTheItemIsAnEmbeddedIconWithAWorkingButton) {
    for (std::optional<QDBusConnection> bus :
         {std::optional<QDBusConnection>(),
          std::optional(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                      QStringLiteral("no-bus")))}) {
        TrayStatusBar bar(bus);
        auto item = bar.statusItem(StatusBar::variableLength);
        auto* tray = dynamic_cast<TrayItem*>(item.get());
        ASSERT_NE(tray, nullptr);
        EXPECT_EQ(tray->presentation(), Presentation::embedded);
        EXPECT_TRUE(tray->serviceName().isEmpty());
        ASSERT_NE(item->button(), nullptr);
        item->button()->setTitle(QStringLiteral("Set start date"));
        EXPECT_EQ(item->button()->title(), QStringLiteral("Set start date"));
    }
}

TEST_F(TrayItemTest, AMenuSetBeforeAHostAppearsIsServedOnceItDoes) {
    auto item = makeItem();
    ASSERT_TRUE(presentedAs(*item, Presentation::embedded));
    int opened = 0;
    item->setMenuWillOpen([&] { ++opened; });
    item->setMenu({MenuEntry::text(QStringLiteral("title"), QStringLiteral("12 days")),
                   MenuEntry::command(QStringLiteral("quit"), QStringLiteral("Quit"), [] {})});

    TestWatcher host(*bus_);
    ASSERT_TRUE(presentedAs(*item, Presentation::statusNotifier));
    QDBusMessage layout = QDBusMessage::createMethodCall(item->serviceName(), TrayItem::menuPath,
                                                         QStringLiteral("com.canonical.dbusmenu"),
                                                         QStringLiteral("GetLayout"));
    layout << 0 << -1 << QStringList{QStringLiteral("label")};
    const QDBusMessage reply = test::callAndWait(hostBus, layout);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    QStringList labels;
    for (const QDBusVariant& child : fromBus<DBusMenuLayoutItem>(reply.arguments().at(1)).children)
        labels << qdbus_cast<DBusMenuLayoutItem>(child.variant())
                      .properties.value(QStringLiteral("label"))
                      .toString();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("12 days"), QStringLiteral("Quit")}));

    QDBusMessage aboutToShow = QDBusMessage::createMethodCall(
        item->serviceName(), TrayItem::menuPath, QStringLiteral("com.canonical.dbusmenu"),
        QStringLiteral("AboutToShow"));
    aboutToShow << 0;
    ASSERT_EQ(test::callAndWait(hostBus, aboutToShow).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(opened, 1);
}

TEST(EmbeddedTrayIcon, TheContextMenuIsBuiltFromTheModelAndRebuiltBeforeItShows) {
    TrayButton button;
    EmbeddedTrayIcon icon(button);
    int quits = 0;
    QString title = QStringLiteral("12 days");
    const auto menu = [&] {
        return StatusMenu{
            MenuEntry::text(QStringLiteral("title"), title),
            MenuEntry::separator(QStringLiteral("sep")),
            MenuEntry::toggle(QStringLiteral("login"), QStringLiteral("Open"), true, [] {}),
            MenuEntry::command(
                QStringLiteral("check"), QStringLiteral("Check"), [] {}, false),
            MenuEntry::command(QStringLiteral("quit"), QStringLiteral("Q&A"), [&] { ++quits; })};
    };
    icon.setMenu(menu());
    icon.setMenuWillOpen([&] { icon.setMenu(menu()); });

    const auto lines = [&] {
        QStringList result;
        for (const QAction* action : icon.menu().actions()) {
            QString line = action->isSeparator() ? QStringLiteral("-") : QString();
            if (!action->isSeparator() && !action->isEnabled())
                line += QStringLiteral("(off) ");
            if (action->isCheckable())
                line += action->isChecked() ? QStringLiteral("[x] ") : QStringLiteral("[ ] ");
            result << line + action->text();
        }
        return result;
    };
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("(off) 12 days"), QStringLiteral("-"),
                                    QStringLiteral("[x] Open"), QStringLiteral("(off) Check"),
                                    QStringLiteral("Q&&A")}));

    title = QStringLiteral("13 days");
    icon.menu().popup(QPoint(10, 10));
    EXPECT_EQ(lines().first(), QStringLiteral("(off) 13 days"));
    icon.menu().actions().last()->trigger();
    EXPECT_EQ(quits, 0); // the menu may still be busy with the click
    icon.menu().hide();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(quits, 1);
}

} // namespace
} // namespace qm
