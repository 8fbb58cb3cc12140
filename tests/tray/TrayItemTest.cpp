/*
 * Drives the tray item over a private bus with real D-Bus traffic and looks at it as a tray host
 * would. A watcher in another thread or process takes the registration, the test changes the
 * button, badge or menu, and hostBus reads back properties, menu and signals. The item lives in
 * the test's own thread, so the test must ask it through helpers that keep the event loop running;
 * a plain blocking call would wait for an answer this thread could not give. Recorders are set up
 * before the change they listen for.
 */
#include "platform/tray/TrayItem.h"

#include "DBusProbe.h"
#include "SignalRecorder.h"
#include "StatusNotifierWatcher.h"
#include "TestWatcher.h"
#include "platform/tray/EmbeddedTrayIcon.h"
#include "platform/tray/SniTypes.h"
#include "platform/tray/StatusNotifierItem.h"
#include "platform/tray/TitleImage.h"
#include "platform/tray/TrayButton.h"
#include "platform/tray/TrayHost.h"
#include "platform/tray/TrayIcon.h"
#include "platform/tray/TrayStatusBar.h"
#include "platform/tray/WatcherRegistration.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPalette>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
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
// 226, 86, 43 in bytes; given to titles and badges as the colour of the update mark.
const QColor accent = QColor::fromRgbF(0.886f, 0.337f, 0.169f);

// QtDBus keeps connections by name for the whole process and hands out the existing one for a name
// in use. Counting up gives each test connections of its own.
int connectionCount = 0;

// The daemon lasts for a whole suite, the two connections for one test. The parameterized suites
// derived from this class run the set-up and tear-down again for themselves, so each gets a fresh
// daemon.
class TrayItemTest : public ::testing::Test {
protected:
    // Runs before the first fixture object is made, which matters because the connections below
    // are member initializers that already use bus_.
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
    // Must stay below appBus, whose initializer has just raised the count: the pair then carries
    // one number, as in app-3 and host-3.
    QDBusConnection hostBus = bus_->connect(QStringLiteral("host-%1").arg(connectionCount));

    // The status bar is gone when this returns, so the item has to live on without it. Tests need
    // the concrete type for presentation(), serviceName() and announce().
    std::unique_ptr<TrayItem> makeItem() {
        TrayStatusBar bar(appBus);
        auto item = bar.statusItem();
        return std::unique_ptr<TrayItem>(dynamic_cast<TrayItem*>(item.release()));
    }

    // Once the item asks whether a host is still there (as it does when one
    // leaves), it has handled every signal the watcher sent before; a
    // registration it made would have reached the watcher first.
    static bool handledEverySignal(test::StatusNotifierWatcher& watcher) {
        // Taken before the host leaves, so that only a question asked after that can satisfy the
        // wait.
        const int queries = watcher.hostQueries;
        watcher.setHostRegistered(false);
        const bool asked = waitFor([&] { return watcher.hostQueries > queries; });
        // Put back whatever the outcome, so that the test goes on with a host in place.
        watcher.setHostRegistered(true);
        return asked;
    }

    // Registering takes several messages back and forth, so the state is waited for, up to the
    // five seconds waitFor() allows by default.
    static bool presentedAs(const TrayItem& item, Presentation presentation) {
        return waitFor([&] { return item.presentation() == presentation; });
    }

    // Also serves as a round trip on hostBus. The bus handles one connection's messages in order,
    // so once the answer is here, a match rule asked for earlier on that connection is active.
    QVariantMap itemProperties(const TrayItem& item) {
        return test::readAllProperties(hostBus, item.serviceName(), TrayItem::itemPath,
                                       itemInterface);
    }

    // The labels of the item's menu as a host reads them.
    QStringList menuLabels(const TrayItem& item) {
        QDBusMessage layout = QDBusMessage::createMethodCall(
            item.serviceName(), TrayItem::menuPath, QStringLiteral("com.canonical.dbusmenu"),
            QStringLiteral("GetLayout"));
        // Entry 0 is the root, -1 asks for all levels below it, and the list names the properties
        // wanted.
        layout << 0 << -1 << QStringList{QStringLiteral("label")};
        const QDBusMessage reply = test::callAndWait(hostBus, layout);
        QStringList labels;
        // An empty list for a failed call lets a waiting caller simply ask again.
        if (reply.type() != QDBusMessage::ReplyMessage)
            return labels;
        DBusMenuLayoutItem root;
        // The first value of the reply is the layout's revision, the second the tree itself.
        reply.arguments().at(1).value<QDBusArgument>() >> root;
        // Children travel as variants, so each has to be unpacked on its own before its properties
        // can be read.
        for (const QDBusVariant& child : root.children)
            labels << qdbus_cast<DBusMenuLayoutItem>(child.variant())
                          .properties.value(QStringLiteral("label"))
                          .toString();
        return labels;
    }

    // The reply only shows that the item took the call. The action may run later, so callers wait
    // for its effect. A failed check here ends this helper, not the test that called it.
    void call(const TrayItem& item, const QString& method, const QVariantList& args) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            item.serviceName(), TrayItem::itemPath, itemInterface, method);
        message.setArguments(args);
        ASSERT_EQ(test::callAndWait(hostBus, message).type(), QDBusMessage::ReplyMessage);
    }

    static inline PrivateBus* bus_ = nullptr;
};

// QtDBus hands over structures and lists of structures as an undecoded QDBusArgument; the type's
// own stream operator fills in the result.
template <typename T> T fromBus(const QVariant& value) {
    T result{};
    value.value<QDBusArgument>() >> result;
    return result;
}

// The pixels are 32 bit ARGB in network byte order: the bytes ff e2 56 2b are read as 0xffe2562b,
// opaque with red 0xe2. Without the conversion the channels would be swapped on a little-endian
// machine. Opaque pixels match within 3 steps a channel.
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
    // Set before the event loop runs. The item can answer the watcher's question only from that
    // loop, so this title is what the watcher reads.
    item->button()->setTitle(QStringLiteral("12 days"));

    ASSERT_TRUE(presentedAs(*item, Presentation::statusNotifier));
    // The name carries the process number and a running number, which keeps several items apart on
    // one bus.
    const QRegularExpression name(QStringLiteral("^org\\.kde\\.StatusNotifierItem-%1-\\d+$")
                                      .arg(QCoreApplication::applicationPid()));
    EXPECT_TRUE(name.match(item->serviceName()).hasMatch()) << item->serviceName().toStdString();
    // The entry begins with the connection's unique name, such as :1.5. The watcher builds it that
    // way only for an item that registers by its object path; a registration by name would be
    // listed under that name.
    EXPECT_EQ(host.watcher().registeredItems(),
              QStringList{appBus.baseService() + TrayItem::itemPath});
    // The host read the title while the registration was still open.
    EXPECT_EQ(host.watcher().labelsAtRegistration(), QStringList{QStringLiteral("12 days")});
}

TEST_F(TrayItemTest, TellsTheLabelAgainWithTheStandardSignalOnceTheWatcherHasTakenTheItemIn) {
    // GNOME's AppIndicator extension can show a new item before it reads its
    // label, and hears of a label only as a change.
    auto item = makeItem();
    item->button()->setTitle(QStringLiteral("12 days"));
    ASSERT_TRUE(presentedAs(*item, Presentation::embedded));
    // Set up while no watcher exists yet, since the signal follows the registration and could be
    // over before a later recorder listened.
    test::SignalRecorder heard(hostBus, item->serviceName(), TrayItem::itemPath,
                               QStringLiteral("org.freedesktop.DBus.Properties"),
                               {QStringLiteral("PropertiesChanged")});
    itemProperties(*item); // the host's match rules are in place once this returns

    TestWatcher host(*bus_);
    ASSERT_TRUE(waitFor([&] { return !heard.messages().isEmpty(); }));
    EXPECT_EQ(host.watcher().registeredItems(),
              QStringList{appBus.baseService() + TrayItem::itemPath});
    // PropertiesChanged carries the interface, the map of new values and the list of names that
    // are no longer valid.
    const QVariantList arguments = heard.messages().first().arguments();
    ASSERT_EQ(arguments.size(), 3);
    EXPECT_EQ(arguments.at(0), itemInterface);
    // A map inside a signal also arrives undecoded and needs the cast before it can be searched.
    const auto changed = qdbus_cast<QVariantMap>(arguments.at(1));
    EXPECT_EQ(changed.value(QStringLiteral("XAyatanaLabel")), QStringLiteral("12 days"));
    EXPECT_EQ(changed.value(QStringLiteral("XAyatanaLabelGuide")), QStringLiteral("12 days"));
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
    // Without a start date: the app icon, from the theme folder beside the executable.
    EXPECT_EQ(properties.value(QStringLiteral("IconName")), QStringLiteral("quillmark"));
    const QString themePath = properties.value(QStringLiteral("IconThemePath")).toString();
    EXPECT_EQ(themePath, QCoreApplication::applicationDirPath() + QStringLiteral("/icons"));
    // Both names are looked up on disk because a host given a name without a file would draw no
    // icon.
    for (const char* name : {"quillmark", "quillmark-symbolic"})
        EXPECT_TRUE(QFileInfo::exists(
            QStringLiteral("%1/hicolor/scalable/apps/%2.svg").arg(themePath, QLatin1String(name))))
            << name;
    EXPECT_TRUE(
        fromBus<SniPixmapList>(properties.value(QStringLiteral("OverlayIconPixmap"))).isEmpty());
    EXPECT_TRUE(
        fromBus<SniPixmapList>(properties.value(QStringLiteral("AttentionIconPixmap"))).isEmpty());

    const QString menu = properties.value(QStringLiteral("Menu")).value<QDBusObjectPath>().path();
    ASSERT_EQ(menu, TrayItem::menuPath);
    QDBusMessage layout = QDBusMessage::createMethodCall(item->serviceName(), menu,
                                                         QStringLiteral("com.canonical.dbusmenu"),
                                                         QStringLiteral("GetLayout"));
    // An empty list of names asks for all properties.
    layout << 0 << -1 << QStringList();
    const QDBusMessage reply = test::callAndWait(hostBus, layout);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    ASSERT_EQ(reply.arguments().size(), 2);
    const auto root = fromBus<DBusMenuLayoutItem>(reply.arguments().at(1));
    // The root is there even for an item whose menu was never set, so a host that opens it finds
    // an empty menu instead of an error.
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
    // With an empty menu 0 is the only entry, so 7 cannot exist.
    missing << 7 << -1 << QStringList();
    EXPECT_EQ(test::callAndWait(hostBus, missing).type(), QDBusMessage::ErrorMessage);
}

// The title is a list of runs, each with its own text and looks. With plain set, only the first
// run's text is passed on, through setTitle(); label is the joined text expected in the
// properties.
struct TitleCase {
    const char* name;
    AttributedTitle title;
    bool plain;
    QString label;
};

// Lets GoogleTest print the case's name in its messages instead of the raw bytes of the struct.
void PrintTo(const TitleCase& c, std::ostream* out) {
    *out << c.name;
}

class TrayItemTitleTest : public TrayItemTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(TrayItemTitleTest, EveryPropertyFollowsTheTitleAndHostsAreTold) {
    const TitleCase& c = GetParam();
    TestWatcher host(*bus_);
    auto item = makeItem();
    // Different from the titles of all cases, so each case really is a change that has to be
    // announced.
    item->button()->setTitle(QStringLiteral("Set start date"));
    ASSERT_TRUE(presentedAs(*item, Presentation::statusNotifier));
    // NewIcon is listened for as well so that its absence can be proved.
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

    // The icon shows the day count, set apart from the title: a new title alone leaves it.
    ASSERT_TRUE(waitFor([&] { return heard.messages().size() >= 3; }));
    // The condition never holds, so this just keeps the loop running for a tenth of a second, in
    // which a signal too many would still be recorded. The result is false by design and not
    // looked at.
    waitFor([] { return false; }, std::chrono::milliseconds(100));
    // Compares the order too, and would fail on an icon signal or a repeated one.
    EXPECT_EQ(heard.names(), (QStringList{QStringLiteral("NewTitle"), QStringLiteral("NewToolTip"),
                                          QStringLiteral("XAyatanaNewLabel")}));
    // The label signal carries the label and its guide, the text a host uses to reserve width;
    // both are the full label here.
    EXPECT_EQ(heard.messages().last().arguments(), (QVariantList{c.label, c.label}));
}

// The names end up in the test names, where GoogleTest allows only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Titles, TrayItemTitleTest,
    ::testing::Values(
        TitleCase{
            "PlainCount", {{QStringLiteral("12 days"), {}, {}}}, true, QStringLiteral("12 days")},
        TitleCase{"OneDay", {{QStringLiteral("1 day"), {}, {}}}, true, QStringLiteral("1 day")},
        TitleCase{"CountWithUpdateMarker",
                  {{QStringLiteral("12 days "), {}, {}}, {QStringLiteral("\u25CF"), accent, 8.0}},
                  false,
                  QStringLiteral("12 days \u25CF")}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(TrayItemTest, TitleAndToolTipSpeakTheCountInWordsWithTheSinceLine) {
    TestWatcher host(*bus_);
    auto item = makeItem();
    item->button()->setAttributedTitle(
        {{QStringLiteral("12 days "), {}, {}}, {QStringLiteral("\u25CF"), accent, 8.0}});
    ASSERT_TRUE(presentedAs(*item, Presentation::statusNotifier));
    test::SignalRecorder heard(hostBus, item->serviceName(), TrayItem::itemPath, itemInterface,
                               {QStringLiteral("NewTitle"), QStringLiteral("NewToolTip")});
    itemProperties(*item);

    // From here on there are two texts: the tool tip's words become the title and the tip, while
    // the label keeps the attributed title with its mark.
    item->button()->setToolTip(QStringLiteral("12 days"), QStringLiteral("since December 4, 2026"));

    const QVariantMap properties = itemProperties(*item);
    EXPECT_EQ(properties.value(QStringLiteral("Title")), QStringLiteral("12 days"));
    const auto tip = fromBus<SniToolTip>(properties.value(QStringLiteral("ToolTip")));
    EXPECT_EQ(tip.title, QStringLiteral("12 days"));
    EXPECT_EQ(tip.description, QStringLiteral("since December 4, 2026"));
    // The text beside the icon keeps its mark; only what is spoken leaves it out.
    EXPECT_EQ(properties.value(QStringLiteral("XAyatanaLabel")), QStringLiteral("12 days \u25CF"));
    // Two are enough, as the recorder listens for just these two signals and not for the label's.
    ASSERT_TRUE(waitFor([&] { return heard.messages().size() >= 2; }));
    EXPECT_EQ(heard.names(),
              (QStringList{QStringLiteral("NewTitle"), QStringLiteral("NewToolTip")}));
}

TEST_F(TrayItemTest, SettingTheSameTitleAgainTellsHostsNothing) {
    TestWatcher host(*bus_);
    auto item = makeItem();
    item->button()->setTitle(QStringLiteral("12 days"));
    ASSERT_TRUE(presentedAs(*item, Presentation::statusNotifier));
    test::SignalRecorder heard(hostBus, item->serviceName(), TrayItem::itemPath, itemInterface,
                               {QStringLiteral("NewTitle"), QStringLiteral("NewIcon"),
                                QStringLiteral("XAyatanaNewLabel")});
    itemProperties(*item);

    // The repeated title should send nothing. The new one after it serves as a marker: signals of
    // one sender arrive in order, so anything the first call sent would be recorded ahead of it.
    item->button()->setTitle(QStringLiteral("12 days"));
    item->button()->setTitle(QStringLiteral("13 days"));

    ASSERT_TRUE(waitFor([&] { return heard.messages().size() >= 2; }));
    waitFor([] { return false; }, std::chrono::milliseconds(200));
    // One title and one label signal for "13 days". The tool tip's signal is not recorded, and the
    // icon has not changed.
    EXPECT_EQ(heard.messages().size(), 2);
    EXPECT_EQ(heard.messages().last().arguments().value(0), QStringLiteral("13 days"));
}

TEST_F(TrayItemTest, AnnouncingTellsHostsTheUnchangedTitleLabelAndIconAgain) {
    // GNOME's extension builds its items anew after an unlock and shows a
    // label only once told of it. On the lock screen its watcher is gone: the
    // item is told to announce before the watcher is back, and does so once
    // the new one has taken it in.
    for (const bool watcherAway : {false, true}) {
        SCOPED_TRACE(watcherAway ? "announced while the watcher is away"
                                 : "announced to a watcher");
        // Held by pointer so that the watcher can be taken away and brought back within the test.
        auto host = std::make_unique<TestWatcher>(*bus_);
        auto item = makeItem();
        item->button()->setTitle(QStringLiteral("12 days"));
        ASSERT_TRUE(presentedAs(*item, Presentation::statusNotifier));
        if (watcherAway) {
            host.reset();
            ASSERT_TRUE(presentedAs(*item, Presentation::embedded));
            // No watcher is there to hear this, so the item has to remember it until the next
            // registration.
            item->announce();
        }
        // Comes after the early announcement, so in that round whatever is heard was sent from
        // here on, with the watcher's return.
        test::SignalRecorder heard(hostBus, item->serviceName(), TrayItem::itemPath, itemInterface,
                                   {QStringLiteral("NewTitle"), QStringLiteral("NewIcon"),
                                    QStringLiteral("XAyatanaNewLabel")});
        itemProperties(*item);

        if (watcherAway) {
            host = std::make_unique<TestWatcher>(*bus_);
            ASSERT_TRUE(presentedAs(*item, Presentation::statusNotifier));
        } else {
            item->announce();
        }

        // The label and the icon are waited for one by one, as their order is not part of what is
        // tested.
        ASSERT_TRUE(waitFor([&] { return heard.names().contains(u"XAyatanaNewLabel"); }));
        ASSERT_TRUE(waitFor([&] { return heard.names().contains(u"NewIcon"); }));
        // Checked without a wait of its own, so it relies on the title's signal being sent ahead
        // of the later of the two just waited for.
        EXPECT_TRUE(heard.names().contains(QStringLiteral("NewTitle")));
        // The label may be told more than once, by the registration and by the announcement; each
        // time it must be the unchanged text.
        for (const QDBusMessage& message : heard.messages()) {
            if (message.member() == u"XAyatanaNewLabel") {
                EXPECT_EQ(message.arguments().value(0), QStringLiteral("12 days"));
            }
        }
    }
}

class TrayItemClickTest : public TrayItemTest, public ::testing::WithParamInterface<const char*> {};

// The three D-Bus methods stand for different mouse buttons or habits of hosts, yet all of them
// must lead to the same single action.
TEST_P(TrayItemClickTest, RunsTheActionOnceAtThePointTheHostReported) {
    TestWatcher host(*bus_);
    auto item = makeItem();
    ASSERT_TRUE(presentedAs(*item, Presentation::statusNotifier));
    StatusItemButton* button = item->button();
    ASSERT_NE(button, nullptr);
    // Before any click there is no point, which is not the same as a click at 0, 0.
    EXPECT_EQ(button->clickPoint(), std::nullopt);
    int runs = 0;
    std::optional<QPoint> pointSeen;
    // The point is read inside the action because that is where the program needs it, for example
    // to place a window.
    button->setAction([&] {
        ++runs;
        pointSeen = button->clickPoint();
    });

    call(*item, QString::fromLatin1(GetParam()), {612, 14});

    ASSERT_TRUE(waitFor([&] { return runs > 0; }));
    // Leaves time for a second run, which the exact count below would then catch.
    waitFor([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(pointSeen, QPoint(612, 14));
}

INSTANTIATE_TEST_SUITE_P(HostsDiffer, TrayItemClickTest,
                         ::testing::Values("Activate", "SecondaryActivate", "ContextMenu"),
                         [](const auto& testCase) { return std::string(testCase.param); });

// Works on the item alone, without registering it, because only the choice of the icon's name is
// tested.
TEST_F(TrayItemTest, LabelHostsThatDrawSymbolicIconsUncolouredGetTheAppIcon) {
    TrayButton button;
    // There is no mark in this badge: with one the icon would be a drawn image and have no name to
    // compare.
    button.setBadge(TitleBadge{12, std::nullopt});
    StatusNotifierItem item(button, QDBusObjectPath(TrayItem::menuPath));
    for (const auto& [kind, icon] : {std::pair{TrayHost::Kind::gnome, "quillmark-symbolic"},
                                     std::pair{TrayHost::Kind::mate, "quillmark"}}) {
        // With an empty process name the desktop decides the host. Both draw labels, so the
        // difference in the icon comes from how they treat a symbolic one.
        item.setHost(
            TrayHost::of({}, {}, QLatin1String(kind == TrayHost::Kind::mate ? "MATE" : "GNOME")));
        EXPECT_EQ(item.iconName(), QLatin1String(icon)) << icon;
    }
}

// Built from its parts rather than through makeItem(), so that the test can hand in its own
// receiver for the token. Tokens and actions go into one list, which makes their order visible.
TEST_F(TrayItemTest, AHostsActivationTokenGoesToTheWindowSystemBeforeTheClicksActionRuns) {
    TrayButton button;
    QStringList seen;
    StatusNotifierItem item(button, QDBusObjectPath(TrayItem::menuPath), nullptr,
                            [&](const QString& token) {
                                seen << QStringLiteral("token ") + token;
                                return true;
                            });
    button.setAction([&] { seen << QStringLiteral("action"); });
    // The running number keeps the name unique; the test registers it by hand since no TrayItem
    // does so here.
    const QString service =
        QStringLiteral("org.kde.StatusNotifierItem-token-%1").arg(connectionCount);
    ASSERT_TRUE(appBus.registerObject(TrayItem::itemPath, &item,
                                      QDBusConnection::ExportScriptableContents |
                                          QDBusConnection::ExportScriptableProperties));
    ASSERT_TRUE(appBus.registerService(service));
    // Waits for each reply before the next call goes out, so the item gets the token and the click
    // in the order written here.
    const auto send = [&](const QString& method, const QVariantList& args) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(service, TrayItem::itemPath, itemInterface, method);
        message.setArguments(args);
        const QDBusMessage reply = test::callAndWait(hostBus, message);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
            << method.toStdString() << ": " << reply.errorMessage().toStdString();
    };
    const auto actions = [&] { return seen.count(QStringLiteral("action")); };

    // A double click in GNOME's bar: the token, then Activate.
    item.setHost(TrayHost::of({}, {}, QStringLiteral("KDE")));
    send(QStringLiteral("ProvideXdgActivationToken"), {QStringLiteral("gnome-shell/42-TIME1")});
    send(QStringLiteral("Activate"), {612, 14});
    // The action may still be pending when the reply is there, so its count is waited for.
    ASSERT_TRUE(waitFor([&] { return actions() == 1; }));
    // A host that sends no token, and an empty one: nothing stale or empty is handed on.
    send(QStringLiteral("Activate"), {612, 14});
    // An empty token must not reach the receiver, nor bring the earlier one back.
    send(QStringLiteral("ProvideXdgActivationToken"), {QString()});
    send(QStringLiteral("Activate"), {612, 14});
    ASSERT_TRUE(waitFor([&] { return actions() == 3; }));
    // Three clicks but one token: a token is used up by the click that follows it.
    EXPECT_EQ(seen,
              (QStringList{QStringLiteral("token gnome-shell/42-TIME1"), QStringLiteral("action"),
                           QStringLiteral("action"), QStringLiteral("action")}));

    // GNOME's extension can send one double click as two tokens and Activates
    // (its press and its release): the action runs once.
    item.setHost(TrayHost::of({}, {}, QStringLiteral("GNOME")));
    // Both rounds follow each other directly, as the press and the release of one double click do.
    for (const QString& token :
         {QStringLiteral("gnome-shell/43-TIME2"), QStringLiteral("gnome-shell/44-TIME3")}) {
        send(QStringLiteral("ProvideXdgActivationToken"), {token});
        send(QStringLiteral("Activate"), {612, 14});
    }
    ASSERT_TRUE(waitFor([&] { return actions() == 4; }));
    // Skips the four entries from before. Of the second round neither the token nor the action may
    // appear.
    EXPECT_EQ(seen.mid(4), (QStringList{QStringLiteral("token gnome-shell/43-TIME2"),
                                        QStringLiteral("action")}));
    appBus.unregisterService(service);
    appBus.unregisterObject(TrayItem::itemPath);
}

// The title changes while no watcher is there, so the label the second watcher reads shows that
// the item answers with its present state, not the one from its first registration.
TEST_F(TrayItemTest, RegistersAgainWhenTheWatcherGoesAwayAndComesBack) {
    auto first = std::make_unique<TestWatcher>(*bus_);
    auto item = makeItem();
    item->button()->setTitle(QStringLiteral("12 days"));
    ASSERT_TRUE(presentedAs(*item, Presentation::statusNotifier));

    // Takes the watcher's name off the bus, which is all the item gets to know of its end.
    first.reset();
    ASSERT_TRUE(presentedAs(*item, Presentation::embedded));

    item->button()->setTitle(QStringLiteral("13 days"));
    TestWatcher second(*bus_);
    ASSERT_TRUE(presentedAs(*item, Presentation::statusNotifier));
    // The second watcher starts with an empty list, so its single entry stems from a new
    // registration.
    EXPECT_EQ(second.watcher().registeredItems(),
              QStringList{appBus.baseService() + TrayItem::itemPath});
    EXPECT_EQ(second.watcher().labelsAtRegistration(), QStringList{QStringLiteral("13 days")});
}

// The item may come back only a limited number of times in a span of time. Without that limit, an
// item and a host that rejects it would keep each other busy without end.
TEST_F(TrayItemTest, RegistersAgainWhenTheWatcherDropsItButNotWithoutEnd) {
    TestWatcher host(*bus_);
    auto item = makeItem();
    item->button()->setTitle(QStringLiteral("12 days"));
    ASSERT_TRUE(presentedAs(*item, Presentation::statusNotifier));
    const QString entry = appBus.baseService() + TrayItem::itemPath;
    auto& watcher = host.watcher();
    const auto handled = [&] { return handledEverySignal(watcher); };

    // Another item's drop is none of its business.
    watcher.dropItem(QStringLiteral("org.kde.StatusNotifierItem-1-1/StatusNotifierItem"));
    // Waiting for nothing to happen needs a fixed point: after this the item has dealt with the
    // drop, and a registration it caused would already show in the labels.
    ASSERT_TRUE(handled());
    EXPECT_EQ(watcher.labelsAtRegistration().size(), 1);

    // Dropped by the host while the program runs: back, three times in a minute.
    for (int drop = 1; drop <= 3; ++drop) {
        watcher.dropItem(entry);
        // The labels are never removed, so their number tells how often the item registered: 2
        // after the first drop, 4 after the third.
        ASSERT_TRUE(waitFor([&] { return watcher.labelsAtRegistration().size() == drop + 1; }))
            << "drop " << drop;
        EXPECT_EQ(watcher.registeredItems(), QStringList{entry});
    }
    // Then a host that keeps dropping it is left alone, for the rest of the minute.
    watcher.dropItem(entry);
    ASSERT_TRUE(handled());
    // The first registration and three returns; the fourth drop added none.
    EXPECT_EQ(watcher.labelsAtRegistration().size(), 4);
    EXPECT_TRUE(watcher.registeredItems().isEmpty());
}

// An item's label, as a watcher asks for it at registration.
class LabelOnly final : public QDBusVirtualObject {
public:
    explicit LabelOnly(QDBusConnection bus) : bus_(std::move(bus)) {}
    // No description is needed, as the watcher asks for its property without introspecting first.
    QString introspect(const QString&) const override { return {}; }
    // Returning false leaves the message to QtDBus, which answers it with an error. Any Get
    // receives the label, whichever property it names.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        if (message.member() != QLatin1String("Get"))
            return false;
        bus_.send(
            message.createReply(QVariant::fromValue(QDBusVariant(QStringLiteral("12 days")))));
        return true;
    }

private:
    QDBusConnection bus_;
};

// Uses the registration by itself with a window of 1.5 seconds, so that the test can wait for its
// end. The bare label object stands in for the item, because the watcher takes in nothing that
// does not answer its question.
TEST_F(TrayItemTest, AnItemTheWatcherKeepsDroppingRegistersAgainOnceTheWindowHasPassed) {
    TestWatcher host(*bus_);
    auto& watcher = host.watcher();
    const QString service = QStringLiteral("org.kde.StatusNotifierItem-window-1");
    LabelOnly label(appBus);
    // The object and the name are in place before the registration starts, or the watcher's
    // question would find nobody.
    ASSERT_TRUE(appBus.registerVirtualObject(TrayItem::itemPath, &label));
    ASSERT_TRUE(appBus.registerService(service));
    const QString entry = appBus.baseService() + TrayItem::itemPath;
    WatcherRegistration registration(appBus, service, nullptr, std::chrono::milliseconds(1500));
    // Each registration is settled (the watcher's list read back) before the next drop.
    int settled = 0;
    QObject::connect(&registration, &WatcherRegistration::settled, [&] { ++settled; });
    // Started after the signal is connected, so the first settling is counted as well.
    registration.start();
    ASSERT_TRUE(waitFor([&] { return settled == 1; }));
    EXPECT_EQ(watcher.registeredItems(), QStringList{entry});
    const auto handled = [&] { return handledEverySignal(watcher); };
    for (int drop = 1; drop <= 3; ++drop) {
        watcher.dropItem(entry);
        // One settling for the start and one for each drop. Going on earlier could drop the item
        // while its registration is still being checked.
        ASSERT_TRUE(waitFor([&] { return settled == drop + 1; })) << "drop " << drop;
        EXPECT_EQ(watcher.labelsAtRegistration().size(), drop + 1);
    }
    // The fourth drop within the window is not answered at once ...
    watcher.dropItem(entry);
    // Shows that the drop has been handled and put off, not just that it has not arrived yet.
    ASSERT_TRUE(handled());
    EXPECT_TRUE(watcher.registeredItems().isEmpty());
    // ... but once the window has passed: the item is back.
    ASSERT_TRUE(waitFor([&] { return watcher.registeredItems() == QStringList{entry}; },
                        std::chrono::seconds(10)));
    // The first registration, three prompt returns and the one made after the window.
    EXPECT_EQ(watcher.labelsAtRegistration().size(), 5);
    appBus.unregisterService(service);
    appBus.unregisterObject(TrayItem::itemPath);
}

// A refusal comes as an error and can be seen in the reply. A lost registration is answered like a
// good one, so the item notices it only by reading the watcher's list afterwards.
TEST_F(TrayItemTest, ARegistrationTheWatcherRefusesOrLosesIsMadeAgain) {
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "accepted, then not listed");
        TestWatcher host(*bus_);
        auto& watcher = host.watcher();
        (refused ? watcher.refuseNext : watcher.loseNext) = 2;
        // Made after the counter is set, so its first two attempts fail and the third is taken in.
        auto item = makeItem();
        item->button()->setTitle(QStringLiteral("12 days"));
        ASSERT_TRUE(waitFor([&] { return !watcher.registeredItems().isEmpty(); }));
        EXPECT_EQ(watcher.registeredItems(),
                  QStringList{appBus.baseService() + TrayItem::itemPath});
        // One label only: the watcher turns away the failed attempts before it reads the item.
        EXPECT_EQ(watcher.labelsAtRegistration(), QStringList{QStringLiteral("12 days")});
    }
}

TEST_F(TrayItemTest, WithoutAWatcherFallsBackAtOnceAndSwitchesWhenOneAppears) {
    auto item = makeItem();
    item->button()->setTitle(QStringLiteral("12 days"));
    // A blocking registration would hang here for the bus's 25 s timeout.
    ASSERT_TRUE(presentedAs(*item, Presentation::embedded));
    // Falling back must not lose the title that was set before the decision.
    EXPECT_EQ(item->button()->title(), QStringLiteral("12 days"));

    TestWatcher host(*bus_);
    ASSERT_TRUE(presentedAs(*item, Presentation::statusNotifier));
    EXPECT_EQ(host.watcher().labelsAtRegistration(), QStringList{QStringLiteral("12 days")});
}

// Being registered and being shown are two things: a watcher only keeps the list, and a host has
// to draw it. Each turn is counted, so a missing or doubled notice shows up in the totals.
TEST_F(TrayItemTest, IsShownWhileTheWatcherHasAHostAndSaysWhenThatTurns) {
    auto host = std::make_unique<TestWatcher>(*bus_);
    // Set before the item is made, so its first question is answered with no.
    host->watcher().setHostRegistered(false);
    auto item = makeItem();
    int turns = 0;
    item->setShownChanged([&] { ++turns; });
    // Until the watcher answers, whether a tray shows the item is not known yet.
    EXPECT_TRUE(item->isDeciding());
    ASSERT_TRUE(presentedAs(*item, Presentation::statusNotifier));
    // Asked, and told no: a watcher alone shows nothing, and that is an answer.
    ASSERT_TRUE(waitFor([&] { return host->watcher().hostQueries > 0 && !item->isDeciding(); }));
    EXPECT_FALSE(item->isShown());
    // The end of the undecided state counts as a turn even though the item is not shown before or
    // after it.
    EXPECT_EQ(turns, 1);

    host->watcher().setHostRegistered(true);
    ASSERT_TRUE(waitFor([&] { return item->isShown(); }));
    EXPECT_EQ(turns, 2);

    host->watcher().setHostRegistered(false);
    ASSERT_TRUE(waitFor([&] { return !item->isShown(); }));
    EXPECT_EQ(turns, 3);

    // Back with a host; then the watcher goes and no XEmbed tray is there either.
    host->watcher().setHostRegistered(true);
    ASSERT_TRUE(waitFor([&] { return item->isShown(); }));
    host.reset();
    ASSERT_TRUE(presentedAs(*item, Presentation::embedded));
    // Embedded is only the way the item would be shown; without a tray to embed it, it stays
    // invisible.
    EXPECT_FALSE(item->isShown());
    EXPECT_FALSE(item->isDeciding());
    // The fourth turn was the host's return, the fifth the end of the watcher.
    EXPECT_EQ(turns, 5);
}

// The first round has no connection at all, the second one that failed to open. Both must give the
// same working item, without a service name.
TEST_F(TrayItemTest, WithoutABusTheItemIsAnEmbeddedIconWithAWorkingButton) {
    for (std::optional<QDBusConnection> bus :
         {std::optional<QDBusConnection>(),
          std::optional(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                      QStringLiteral("no-bus")))}) {
        TrayStatusBar bar(bus);
        auto item = bar.statusItem();
        auto* tray = dynamic_cast<TrayItem*>(item.get());
        ASSERT_NE(tray, nullptr);
        // Read with no wait before it: without a bus there is nobody to ask, so the choice is made
        // at once.
        EXPECT_EQ(tray->presentation(), Presentation::embedded);
        EXPECT_TRUE(tray->serviceName().isEmpty());
        ASSERT_NE(item->button(), nullptr);
        item->button()->setTitle(QStringLiteral("Set start date"));
        EXPECT_EQ(item->button()->title(), QStringLiteral("Set start date"));
    }
}

// A palette with just these window colours (QPalette's own constructor picks
// black or white text by the window's brightness).
QPalette paletteOf(const QColor& text, const QColor& window) {
    QPalette palette;
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Window, window);
    return palette;
}

// The item offers its icon in several sizes. An empty pixmap when 22 is missing makes the size
// check in the test fail clearly.
SniPixmap icon22(const QDBusConnection& bus, const TrayItem& item) {
    const auto icons = fromBus<SniPixmapList>(test::readProperty(
        bus, item.serviceName(), TrayItem::itemPath, itemInterface, QStringLiteral("IconPixmap")));
    for (const SniPixmap& icon : icons)
        if (icon.width == 22 && icon.height == 22)
            return icon;
    return {};
}

TEST_F(TrayItemTest, TheIconShowsTheBadgeInThePalettesColoursAndChangesOnlyWithThem) {
    const QPalette saved = QApplication::palette();
    const QColor darkText(0x10, 0x10, 0x10), lightText(0xf0, 0xf0, 0xf0);
    // Set before the item is made, so that its first icon is drawn with dark ink.
    QApplication::setPalette(paletteOf(darkText, QColor(0xf4, 0xf4, 0xf4)));
    TestWatcher host(*bus_);
    auto item = makeItem();
    item->button()->setTitle(QStringLiteral("12 days"));
    item->button()->setBadge({12, {}});
    ASSERT_TRUE(presentedAs(*item, Presentation::statusNotifier));
    test::SignalRecorder heard(hostBus, item->serviceName(), TrayItem::itemPath, itemInterface,
                               {QStringLiteral("NewIcon")});
    const QVariantMap properties = itemProperties(*item);
    // Hosts prefer a name to the image: none while the image shows the number.
    EXPECT_EQ(properties.value(QStringLiteral("IconName")), QString());
    const SniPixmap plain = icon22(hostBus, *item);
    // 22 by 22 pixels of four bytes each, 1936 in all.
    ASSERT_EQ(plain.bytes.size(), 22 * 22 * 4);
    EXPECT_TRUE(containsColor(plain, darkText));
    EXPECT_FALSE(containsColor(plain, accent));

    // Of these three calls only the last changes the picture: the first repeats the badge, and the
    // second changes the title, which the icon does not show.
    item->button()->setBadge({12, {}});
    item->button()->setTitle(QStringLiteral("12 days \u25CF"));
    item->button()->setBadge({12, accent});
    ASSERT_TRUE(waitFor([&] { return heard.messages().size() >= 1; }));
    waitFor([] { return false; }, std::chrono::milliseconds(200));
    // Exactly one signal, so neither the repeated badge nor the title made hosts fetch the image
    // again.
    EXPECT_EQ(heard.messages().size(), 1);
    const SniPixmap marked = icon22(hostBus, *item);
    EXPECT_TRUE(containsColor(marked, accent));

    // A live switch to a dark theme redraws the lettering light.
    heard.clear();
    // Nothing on the button changes here, so the signal that follows must come from the palette.
    QApplication::setPalette(paletteOf(lightText, QColor(0x30, 0x30, 0x30)));
    ASSERT_TRUE(waitFor([&] { return heard.messages().size() >= 1; }));
    const SniPixmap dark = icon22(hostBus, *item);
    EXPECT_NE(dark.bytes, marked.bytes);
    EXPECT_TRUE(containsColor(dark, lightText));
    // The mark keeps its colour when the lettering changes with the theme.
    EXPECT_TRUE(containsColor(dark, accent));
    QApplication::setPalette(saved);
}

// A StatusNotifierWatcher in a process of its own that carries a tray host's
// program name, as the real host's watcher does.
class NamedWatcher {
public:
    NamedWatcher(const QString& name, const PrivateBus& bus) {
        // The real file behind the python3 link, so that the link made below is the only one on
        // the way to the program.
        const QString python =
            QFileInfo(QStandardPaths::findExecutable(QStringLiteral("python3"),
                                                     {QStringLiteral("/usr/bin")}))
                .canonicalFilePath();
        // Started through this link, the interpreter runs under the link's name, which is what an
        // item finds when it looks up the watcher's process.
        const QString link = dir_.filePath(name);
        // Leaves ready() false, on which the test then fails.
        if (python.isEmpty() || !QFile::link(python, link))
            return;
        // The script's errors go to the test's own output, while its standard output stays
        // readable for the word awaited below.
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(link, {QStringLiteral(NAMED_WATCHER), bus.address()});
        QDeadlineTimer deadline(10000);
        QByteArray output;
        // Ends early when the process dies, so a broken script does not cost the full ten seconds.
        while (!ready_ && !deadline.hasExpired() && process_.state() != QProcess::NotRunning) {
            process_.waitForReadyRead(100);
            // Collected over the rounds, since the word can arrive in pieces.
            output += process_.readAll();
            ready_ = output.contains("ready");
        }
    }
    ~NamedWatcher() {
        // Killing the process closes its connection, and the bus then frees the watcher's name, as
        // when a real host crashes.
        process_.kill();
        // Waits for the end, so that the process is gone before its folder is removed.
        process_.waitForFinished();
    }
    bool ready() const { return ready_; }

private:
    QTemporaryDir dir_;
    QProcess process_;
    bool ready_ = false;
};

TEST_F(TrayItemTest, TheHostIsToldByTheWatchersProcessAndDecidesIconMenuAndClickPoint) {
    const QColor barInk(0xee, 0xee, 0xec);
    auto item = makeItem();
    item->button()->setTitle(QStringLiteral("12 days"));
    item->button()->setBadge({12, {}});
    StatusItemButton* button = item->button();
    // The outer value says whether the action ran, the inner one whether the click had a point. A
    // plain optional could not tell a click without a point from no click.
    std::optional<std::optional<QPoint>> seen;
    button->setAction([&] { seen = button->clickPoint(); });
    const auto clickAt = [&](int x, int y) {
        seen.reset();
        call(*item, QStringLiteral("Activate"), {x, y});
        EXPECT_TRUE(waitFor([&] { return seen.has_value(); }));
        // If the action never ran, this point matches neither expectation below.
        return seen.value_or(QPoint(-1, -1));
    };
    // Compares with an icon drawn here for the same badge, byte for byte. It is asked for
    // repeatedly because the item may learn its host only after it has registered.
    const auto shows = [&](bool showsLabel) {
        const QImage image = TrayIcon::choose({12, {}}, showsLabel, barInk).render(22);
        return waitFor(
            [&] { return icon22(hostBus, *item).bytes == TitleImage::toSniPixmap(image).bytes; });
    };
    // An entry about the label, and one that is not.
    MenuEntry form = MenuEntry::choice(QStringLiteral("form"), QStringLiteral("12d"), false, [] {});
    // Only an entry with this set disappears on a host that draws no label.
    form.needsLabel = true;
    item->setMenu(
        {form, MenuEntry::command(QStringLiteral("quit"), QStringLiteral("Quit"), [] {})});
    // Asks again until the labels fit, as the menu may follow the host a little later.
    const auto menuIs = [&](const QStringList& labels) {
        return waitFor([&] { return menuLabels(*item) == labels; });
    };

    {
        NamedWatcher waybar(QStringLiteral("waybar"), *bus_);
        ASSERT_TRUE(waybar.ready());
        ASSERT_TRUE(presentedAs(*item, Presentation::statusNotifier));
        // Icon only, on a dark bar; its clicks come relative to the tray, so they carry no point.
        ASSERT_TRUE(shows(false));
        EXPECT_TRUE(menuIs({QStringLiteral("Quit")}));
        EXPECT_EQ(clickAt(2, 15), std::optional<QPoint>());
    }
    // The first watcher has ended with its block, so the name is free before the next one asks for
    // it.
    ASSERT_TRUE(presentedAs(*item, Presentation::embedded));

    NamedWatcher gnome(QStringLiteral("gnome-shell"), *bus_);
    ASSERT_TRUE(gnome.ready());
    ASSERT_TRUE(presentedAs(*item, Presentation::statusNotifier));
    // The label shows the count: the icon is the symbol, the menu says what the
    // label shows, and clicks are on the screen.
    ASSERT_TRUE(shows(true));
    EXPECT_TRUE(menuIs({QStringLiteral("12d"), QStringLiteral("Quit")}));
    // The same item has moved from one host to the other, so nothing learned about the first may
    // linger.
    EXPECT_EQ(clickAt(612, 14), std::optional<QPoint>(QPoint(612, 14)));
}

} // namespace
TEST_F(TrayItemTest, AMenuSetBeforeAHostAppearsIsServedOnceItDoes) {
    auto item = makeItem();
    ASSERT_TRUE(presentedAs(*item, Presentation::embedded));
    int opened = 0;
    item->setMenuWillOpen([&] { ++opened; });
    // Set while the item is embedded and has no host to serve, so the menu has to be kept for the
    // one that comes later.
    item->setMenu({MenuEntry::text(QStringLiteral("title"), QStringLiteral("12 days")),
                   MenuEntry::command(QStringLiteral("quit"), QStringLiteral("Quit"), [] {})});

    TestWatcher host(*bus_);
    ASSERT_TRUE(presentedAs(*item, Presentation::statusNotifier));
    EXPECT_EQ(menuLabels(*item), (QStringList{QStringLiteral("12 days"), QStringLiteral("Quit")}));

    QDBusMessage aboutToShow = QDBusMessage::createMethodCall(
        item->serviceName(), TrayItem::menuPath, QStringLiteral("com.canonical.dbusmenu"),
        QStringLiteral("AboutToShow"));
    // 0 is the root, that is, the whole menu is about to open.
    aboutToShow << 0;
    ASSERT_EQ(test::callAndWait(hostBus, aboutToShow).type(), QDBusMessage::ReplyMessage);
    // The reply comes only after the callback has run, so no wait is needed for the count.
    EXPECT_EQ(opened, 1);
}

TEST(EmbeddedTrayIcon, TheContextMenuIsBuiltFromTheModelAndRebuiltBeforeItShows) {
    TrayButton button;
    EmbeddedTrayIcon icon(button);
    int quits = 0;
    QString title = QStringLiteral("12 days");
    // Builds the model anew with the title of that moment, so a rebuilt menu can be told from the
    // first one.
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
    // Runs just before the menu shows and replaces its entries, which must take effect in the
    // opening menu and not only in the next.
    icon.setMenuWillOpen([&] { icon.setMenu(menu()); });

    // Writes each entry as one line of text, with its state in front, so that order and state can
    // be compared in one go.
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
    // Text entries cannot be clicked, hence the "(off)". The ampersand comes out doubled because
    // Qt would otherwise take it for the sign of a shortcut letter and hide it.
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("(off) 12 days"), QStringLiteral("-"),
                                    QStringLiteral("[x] Open"), QStringLiteral("(off) Check"),
                                    QStringLiteral("Q&&A")}));

    title = QStringLiteral("13 days");
    // Returns at once, unlike exec(), but has already asked for the rebuild by then.
    icon.menu().popup(QPoint(10, 10));
    EXPECT_EQ(lines().first(), QStringLiteral("(off) 13 days"));
    // The action is fetched after the rebuild, since the ones from before may be gone.
    icon.menu().actions().last()->trigger();
    EXPECT_EQ(quits, 0); // the menu may still be busy with the click
    icon.menu().hide();
    // Delivers the queued call without running the whole event loop, so nothing else can be the
    // cause of the quit.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(quits, 1);
}

} // namespace qm
