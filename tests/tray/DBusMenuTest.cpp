/*
 * Tests DBusMenu across a private bus, with the menu exported on one connection and a host calling
 * it from another in the same process. A test fills the menu with setMenu(), asks for the ids the
 * menu gave its entries, and uses them in further calls. Replies are turned into short texts for
 * comparison. Tests about signals start a recorder before the change they expect and then wait for
 * it, since signals arrive through the event loop.
 */
#include "platform/tray/DBusMenu.h"

#include "DBusProbe.h"
#include "SignalRecorder.h"
#include "platform/tray/SniTypes.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace qm {
namespace {

using test::PrivateBus;
using test::waitFor;

const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");
const QString menuPath = QStringLiteral("/MenuBar");

// Gives each test fresh connection names; QtDBus hands back the existing connection when a name is
// used again.
int connectionCount = 0;

// The menu on its own connection, and a host reading it over the bus.
class DBusMenuTest : public ::testing::Test {
protected:
    // Runs before the first fixture is built, because the fixture's members already connect
    // through bus_. The parameterised suite inherits it and gets a bus of its own.
    static void SetUpTestSuite() {
        bus_ = new PrivateBus;
        registerSniTypes();
    }
    static void TearDownTestSuite() {
        delete bus_;
        // Cleared so that no pointer to the deleted bus remains between the two suites.
        bus_ = nullptr;
    }

    void SetUp() override {
        // Exports just the members marked scriptable, so a method without that mark cannot be
        // reached by the host.
        ASSERT_TRUE(appBus.registerObject(menuPath, &menu,
                                          QDBusConnection::ExportScriptableSlots |
                                              QDBusConnection::ExportScriptableSignals |
                                              QDBusConnection::ExportScriptableProperties));
    }
    void TearDown() override { appBus.unregisterObject(menuPath); }

    QDBusMessage call(const QString& method, const QVariantList& args) {
        // Addressed to the connection's unique name, so the menu needs no service name of its own.
        QDBusMessage message =
            QDBusMessage::createMethodCall(appBus.baseService(), menuPath, menuInterface, method);
        message.setArguments(args);
        return test::callAndWait(hostBus, message);
    }

    // GetLayout as a host sends it; the revision and the tree.
    std::pair<uint, DBusMenuLayoutItem> layout(int parent = 0, int depth = -1,
                                               const QStringList& names = {}) {
        const QDBusMessage reply = call(QStringLiteral("GetLayout"), {parent, depth, names});
        DBusMenuLayoutItem root;
        // An error reply is recorded as a failure and yields revision 0 with an empty root, so the
        // test goes on to its own checks without reading missing arguments.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) {
            ADD_FAILURE() << reply.errorMessage().toStdString();
            return {0, root};
        }
        // A structure arrives as a QDBusArgument and has to be streamed out; the revision before
        // it is a plain number.
        reply.arguments().at(1).value<QDBusArgument>() >> root;
        return {reply.arguments().at(0).toUInt(), root};
    }

    // Ids of the root's direct children in menu order, so position i belongs to entry i of the
    // StatusMenu. The root's own id, 0, is not among them.
    QList<int> ids() {
        QList<int> result;
        for (const QDBusVariant& child : layout().second.children)
            result.append(qdbus_cast<DBusMenuLayoutItem>(child.variant()).id);
        return result;
    }

    // Call this before the change to be heard, as signals sent earlier are missed. The bus handles
    // one connection's messages in order, so the answer to GetLayout shows that the subscription
    // before it was processed.
    std::unique_ptr<test::SignalRecorder> listen() {
        auto heard = std::make_unique<test::SignalRecorder>(
            hostBus, appBus.baseService(), menuPath, menuInterface,
            QStringList{QStringLiteral("ItemsPropertiesUpdated"), QStringLiteral("LayoutUpdated")});
        call(QStringLiteral("GetLayout"), {0, 0, QStringList()}); // match rules are in place
        return heard;
    }

    // Declared before hostBus because it raises the counter that both names use, giving pairs such
    // as menu-app-1 and menu-host-1.
    QDBusConnection appBus = bus_->connect(QStringLiteral("menu-app-%1").arg(++connectionCount));
    QDBusConnection hostBus = bus_->connect(QStringLiteral("menu-host-%1").arg(connectionCount));
    DBusMenu menu;

    static inline PrivateBus* bus_ = nullptr;
};

// QVariantMap iterates in key order, so the text does not depend on the order in which the menu
// set the properties.
QString text(const QVariantMap& properties) {
    QStringList parts;
    for (auto it = properties.begin(); it != properties.end(); ++it)
        parts << it.key() + QLatin1Char('=') + it.value().toString();
    return parts.join(QLatin1Char(','));
}

// A layout as text: each node's properties in braces, its children after it in brackets.
QString text(const DBusMenuLayoutItem& item) {
    // A root with a=1 and two children, one with b=2 and one without properties, reads
    // "{a=1}[{b=2} {}]".
    QString result = QLatin1Char('{') + text(item.properties) + QLatin1Char('}');
    if (item.children.isEmpty())
        return result;
    QStringList children;
    for (const QDBusVariant& child : item.children) {
        // Each child travels inside a variant and is unpacked before the recursion.
        children << text(qdbus_cast<DBusMenuLayoutItem>(child.variant()));
    }
    return result + QLatin1Char('[') + children.join(QLatin1Char(' ')) + QLatin1Char(']');
}

// One entry of each kind, and the tests rely on the positions: 0 title, 1 separator, 2 the
// disabled "save", 3 the toggle, 4 "quit". The two arguments change an entry's content but not its
// key, so two samples differ in properties and not in layout.
StatusMenu sample(QString title = QStringLiteral("12 days"), bool loginChecked = true) {
    return {MenuEntry::text(QStringLiteral("title"), title),
            MenuEntry::separator(QStringLiteral("sep")),
            MenuEntry::command(QStringLiteral("save"), QStringLiteral("Save_as"), {}, false),
            MenuEntry::toggle(QStringLiteral("login"), QStringLiteral("Open"), loginChecked, {}),
            MenuEntry::command(QStringLiteral("quit"), QStringLiteral("Quit"), {})};
}

struct LayoutCase {
    const char* name;
    // A position and not an id, because the ids are known only once the menu has been set.
    int entry; // index into the menu, or -1 for the root
    // -1 asks for the whole tree, 0 for the node alone, 1 for its direct children too.
    int depth;
    // The properties wanted; an empty list asks for all of them.
    QStringList names;
    QString expected;
};

// Lets GoogleTest show the case's name where it would otherwise print the parameter's bytes.
void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.name;
}

class DBusMenuLayoutTest : public DBusMenuTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(DBusMenuLayoutTest, AHostReadsTheTreeItAsksFor) {
    const LayoutCase& c = GetParam();
    menu.setMenu(sample());
    const QList<int> entries = ids();
    ASSERT_EQ(entries.size(), 5);
    // "OneEntry" has entry 3, so the toggle's id becomes the parent, and the answer is that node
    // as root with no children.
    const auto [revision, root] = layout(c.entry < 0 ? 0 : entries.at(c.entry), c.depth, c.names);
    EXPECT_EQ(revision, menu.revision());
    EXPECT_EQ(text(root), c.expected);
}

// Nodes without a requested property still keep their place: in "OneLevel" the separator has no
// label and comes back as "{}". A property name the menu does not know is left out without an
// error, as "OneEntry" shows.
INSTANTIATE_TEST_SUITE_P(
    Requests, DBusMenuLayoutTest,
    ::testing::Values(
        LayoutCase{"Everything",
                   -1,
                   -1,
                   {},
                   QStringLiteral("{children-display=submenu}["
                                  "{enabled=false,label=12 days,type=standard,visible=true} "
                                  "{type=separator,visible=true} "
                                  "{enabled=false,label=Save__as,type=standard,visible=true} "
                                  "{enabled=true,label=Open,toggle-state=1,toggle-type=checkmark,"
                                  "type=standard,visible=true} "
                                  "{enabled=true,label=Quit,type=standard,visible=true}]")},
        LayoutCase{"AsGnomeShellAsks",
                   -1,
                   -1,
                   {QStringLiteral("type"), QStringLiteral("children-display")},
                   QStringLiteral("{children-display=submenu}[{type=standard} {type=separator} "
                                  "{type=standard} {type=standard} {type=standard}]")},
        LayoutCase{"RootOnly", -1, 0, {}, QStringLiteral("{children-display=submenu}")},
        LayoutCase{"OneLevel",
                   -1,
                   1,
                   {QStringLiteral("label")},
                   QStringLiteral("{}[{label=12 days} {} {label=Save__as} {label=Open} "
                                  "{label=Quit}]")},
        LayoutCase{"OneEntry",
                   3,
                   -1,
                   {QStringLiteral("toggle-state"), QStringLiteral("unknown")},
                   QStringLiteral("{toggle-state=1}")}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(DBusMenuTest, GroupPropertiesAndSinglePropertiesCoverEveryEntry) {
    menu.setMenu(sample());
    const QList<int> entries = ids();
    ASSERT_EQ(entries.size(), 5);

    QList<int> asked = entries;
    // Seven ids are asked for, the root, five entries and 999, and six come back.
    asked.prepend(0);
    asked.append(999); // gone in the meantime: left out
    const QDBusMessage reply =
        call(QStringLiteral("GetGroupProperties"), {QVariant::fromValue(asked), QStringList()});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    DBusMenuItemList items;
    reply.arguments().at(0).value<QDBusArgument>() >> items;
    ASSERT_EQ(items.size(), 6);
    EXPECT_EQ(items.at(0).id, 0);
    EXPECT_EQ(text(items.at(0).properties), QStringLiteral("children-display=submenu"));
    // The root comes first, so each entry sits one place later than in the menu: item 3 is entry
    // 2.
    EXPECT_EQ(items.at(3).id, entries.at(2));
    EXPECT_EQ(text(items.at(3).properties),
              QStringLiteral("enabled=false,label=Save__as,type=standard,visible=true"));

    const QDBusMessage filtered =
        call(QStringLiteral("GetGroupProperties"), {QVariant::fromValue(QList<int>{entries.at(3)}),
                                                    QStringList{QStringLiteral("toggle-type")}});
    items.clear();
    filtered.arguments().at(0).value<QDBusArgument>() >> items;
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(text(items.at(0).properties), QStringLiteral("toggle-type=checkmark"));

    const QDBusMessage state =
        call(QStringLiteral("GetProperty"), {entries.at(3), QStringLiteral("toggle-state")});
    ASSERT_EQ(state.type(), QDBusMessage::ReplyMessage);
    // The value is wrapped in a D-Bus variant, hence the two steps to reach the integer 1.
    EXPECT_EQ(state.arguments().at(0).value<QDBusVariant>().variant(), 1);
}

// The group call fails here because none of its ids exists; with at least one known id, as in the
// test above, it is answered and the unknown ones are dropped.
TEST_F(DBusMenuTest, UnknownEntriesAndPropertiesAreErrors) {
    menu.setMenu(sample());
    // An entry that exists but is no toggle, so asking for its toggle-state tests a missing
    // property and not a missing entry.
    const int quit = ids().at(4);
    const struct {
        const char* method;
        QVariantList args;
    } calls[] = {
        {"GetLayout", {99, -1, QStringList()}},
        {"GetGroupProperties", {QVariant::fromValue(QList<int>{99, 100}), QStringList()}},
        {"GetProperty", {99, QStringLiteral("label")}},
        {"GetProperty", {quit, QStringLiteral("toggle-state")}},
        {"Event", {99, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u}},
        {"AboutToShow", {99}},
    };
    for (const auto& c : calls)
        EXPECT_EQ(call(QString::fromLatin1(c.method), c.args).type(), QDBusMessage::ErrorMessage)
            << c.method;
}

TEST_F(DBusMenuTest, ChangedPropertiesOfKnownEntriesAreSentAsPropertyUpdates) {
    menu.setMenu(sample());
    const QList<int> before = ids();
    const uint revision = menu.revision();
    auto heard = listen();

    menu.setMenu(sample()); // nothing differs: nothing is sent
    // Changes two entries in one call, which must reach the host as one signal.
    menu.setMenu(sample(QStringLiteral("13 days"), false));

    ASSERT_TRUE(waitFor([&] { return !heard->messages().isEmpty(); }));
    EXPECT_EQ(ids(), before);
    // The revision belongs to the layout, so changed properties leave it alone and the host need
    // not read the tree again.
    EXPECT_EQ(menu.revision(), revision);
    EXPECT_EQ(heard->names(), QStringList{QStringLiteral("ItemsPropertiesUpdated")});
    DBusMenuItemList updated;
    heard->messages().at(0).arguments().at(0).value<QDBusArgument>() >> updated;
    // The signal lists just the changed entries, each with its changed property: the title's label
    // and the toggle's state, not their full sets.
    ASSERT_EQ(updated.size(), 2);
    EXPECT_EQ(updated.at(0).id, before.at(0));
    EXPECT_EQ(text(updated.at(0).properties), QStringLiteral("label=13 days"));
    EXPECT_EQ(updated.at(1).id, before.at(3));
    EXPECT_EQ(text(updated.at(1).properties), QStringLiteral("toggle-state=0"));
}

TEST_F(DBusMenuTest, AddedAndRemovedEntriesChangeTheLayoutUnderANewRevision) {
    menu.setMenu(sample());
    const QList<int> before = ids();
    const uint first = menu.revision();
    auto heard = listen();

    StatusMenu more = sample();
    // Goes in before "quit", which moves from position 4 to 5, so a menu that numbered entries by
    // position would fail the id checks below.
    more.insert(more.begin() + 4,
                MenuEntry::command(QStringLiteral("download"), QStringLiteral("Get"), {}));
    menu.setMenu(more);
    ASSERT_TRUE(waitFor([&] { return heard->messages().size() >= 1; }));
    EXPECT_EQ(heard->names(), QStringList{QStringLiteral("LayoutUpdated")});
    // The arguments are the new revision and the parent whose children changed, 0 for the root.
    EXPECT_EQ(heard->messages().at(0).arguments(), (QVariantList{first + 1, 0}));
    const QList<int> grown = ids();
    ASSERT_EQ(grown.size(), 6);
    EXPECT_EQ(grown.mid(0, 4), before.mid(0, 4)); // the others keep their ids
    EXPECT_EQ(grown.at(5), before.at(4));
    // The newcomer gets an id that no entry had before, so a host cannot confuse it with one it
    // already knows.
    EXPECT_FALSE(before.contains(grown.at(4)));
    EXPECT_EQ(layout(grown.at(4)).second.properties.value(QStringLiteral("label")),
              QStringLiteral("Get"));

    menu.setMenu(sample());
    ASSERT_TRUE(waitFor([&] { return heard->messages().size() >= 2; }));
    // Removal is a layout change as well and raises the revision a second time.
    EXPECT_EQ(heard->messages().at(1).arguments(), (QVariantList{first + 2, 0}));
    EXPECT_EQ(ids(), before);
    // The id of the removed entry now names nothing, though a host may still ask for it.
    EXPECT_EQ(call(QStringLiteral("GetProperty"), {grown.at(4), QStringLiteral("label")}).type(),
              QDBusMessage::ErrorMessage);
}

TEST_F(DBusMenuTest, AClickRunsTheEntryOnceAfterTheCallIsAnswered) {
    int saves = 0, quits = 0;
    StatusMenu entries = sample();
    entries[2].action = [&] { ++saves; }; // disabled
    entries[4].action = [&] { ++quits; };
    menu.setMenu(entries);
    const QList<int> all = ids();

    // Ten events in all, and each must be answered, also those for the separator, the title and
    // the disabled entry. Only the click on "quit" has an action to run: "save" is disabled and
    // the toggle's action is empty.
    for (const int id : all)
        for (const char* event : {"hovered", "clicked"})
            ASSERT_EQ(call(QStringLiteral("Event"), {id, QString::fromLatin1(event),
                                                     QVariant::fromValue(QDBusVariant(0)), 0u})
                          .type(),
                      QDBusMessage::ReplyMessage);
    ASSERT_TRUE(waitFor([&] { return quits > 0; }));
    // Delivers whatever is still posted, so that a second run or a wrongly queued save would show
    // in the counts.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(saves, 0);

    // Never from inside the host's call.
    menu.Event(all.at(4), QStringLiteral("clicked"), QDBusVariant(0), 0);
    // The direct call has returned and the count is unchanged: the action waits as a posted event,
    // which the next line delivers.
    EXPECT_EQ(quits, 1);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(quits, 2);

    // A mixed group: the known entry's click still runs, and the reply names the id that was not
    // found, 77.
    DBusMenuEventList group{{all.at(4), QStringLiteral("clicked"), QDBusVariant(0), 0},
                            {77, QStringLiteral("clicked"), QDBusVariant(0), 0}};
    const QDBusMessage reply = call(QStringLiteral("EventGroup"), {QVariant::fromValue(group)});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(qdbus_cast<QList<int>>(reply.arguments().at(0)), QList<int>{77});
    ASSERT_TRUE(waitFor([&] { return quits == 3; }));
}

TEST_F(DBusMenuTest, AboutToShowLetsTheOwnerRebuildAndSaysWhetherItChanged) {
    menu.setMenu(sample());
    int opened = 0;
    QString title = QStringLiteral("12 days");
    // Plays the owner, who refreshes the menu just before it is shown. It reads title by
    // reference, so the test picks the next rebuild's content by assigning to it.
    menu.setMenuWillOpen([&] {
        ++opened;
        menu.setMenu(sample(title));
    });

    const auto aboutToShow = [&](int id) {
        const QDBusMessage reply = call(QStringLiteral("AboutToShow"), {id});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage);
        // True tells the host that the menu changed and must be read again.
        return reply.arguments().value(0).toBool();
    };
    // The handler sets an equal menu, so nothing changed; with "13 days" the same call answers
    // true.
    EXPECT_FALSE(aboutToShow(0));
    title = QStringLiteral("13 days");
    EXPECT_TRUE(aboutToShow(0));
    EXPECT_FALSE(aboutToShow(ids().at(4))); // entries have no submenus to prepare
    // The call for "quit" did not reach the handler, so two of the three calls count.
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(layout(ids().at(0)).second.properties.value(QStringLiteral("label")),
              QStringLiteral("13 days"));
}

} // namespace
} // namespace qm
