// Asking KWin for its bars, against a KWin played on a private session bus by
// an object that speaks its scripting interface: the program loads a script,
// runs it, and believes only the report that comes from KWin's own connection.
#include "platform/panel/KWinBars.h"

#include "PrivateBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace qm;
using namespace Qt::StringLiterals;

namespace {

class FakeScript : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Script")
public:
    bool ran = false;
public slots:
    void run() { ran = true; }
};

class FakeScripting : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Scripting")
public:
    QStringList loaded, unloaded;
public slots:
    int loadScript(const QString&, const QString& plugin) {
        loaded << plugin;
        return 0;
    }
    bool unloadScript(const QString& plugin) {
        unloaded << plugin;
        return true;
    }
};

// The report of one bar, in a desktop of Qt's own size (no scaling).
QString reportOf(const QRect& bar) {
    const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
    return u"{\"desktop\": [%1, %2], \"docks\": [[%3, %4, %5, %6]]}"_s.arg(desktop.width())
        .arg(desktop.height())
        .arg(bar.x())
        .arg(bar.y())
        .arg(bar.width())
        .arg(bar.height());
}

// Calls the program's report from a connection, as KWin's script or anyone else would.
bool reportFrom(QDBusConnection& from, const QString& program, const QRect& bar) {
    QDBusMessage call = QDBusMessage::createMethodCall(program, u"/app/quillmark/KWinBars"_s,
                                                       u"app.quillmark.KWinBars"_s, u"report"_s);
    call << reportOf(bar);
    const QDBusPendingCall pending = from.asyncCall(call);
    return test::waitFor([&] { return pending.isFinished(); }) && !pending.isError();
}

TEST(KWinBarsTest, OnlyTheReportFromKWinsOwnConnectionCounts) {
    // The program's session bus is this one: KWinBars talks to the session bus.
    test::PrivateBus bus("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_TRUE(bus.isRunning());
    QDBusConnection kwin = bus.connect(u"kwin"_s);
    FakeScripting scripting;
    FakeScript script;
    ASSERT_TRUE(kwin.registerObject(u"/Scripting"_s, &scripting, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(
        kwin.registerObject(u"/Scripting/Script0"_s, &script, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(kwin.registerService(u"org.kde.KWin"_s));
    QDBusConnection intruder = bus.connect(u"intruder"_s);
    const QString program = QDBusConnection::sessionBus().baseService();
    ASSERT_FALSE(program.isEmpty());

    KWinBars bars;
    QSignalSpy changed(&bars, &KWinBars::changed);
    bars.refresh();
    ASSERT_TRUE(test::waitFor([&] { return script.ran; }));

    const QRect fake(0, 0, 100, 40);
    const QRect real(0, 544, 800, 56);
    ASSERT_TRUE(reportFrom(intruder, program, fake));
    EXPECT_FALSE(bars.at(fake.center()));
    EXPECT_EQ(changed.count(), 0);

    ASSERT_TRUE(reportFrom(kwin, program, real));
    EXPECT_EQ(bars.at(real.center()), real);
    EXPECT_EQ(changed.count(), 1);
    // The script is unloaded once it has answered, and a late report changes nothing.
    EXPECT_TRUE(test::waitFor([&] { return scripting.unloaded == scripting.loaded; }));
    ASSERT_TRUE(reportFrom(kwin, program, fake));
    EXPECT_FALSE(bars.at(fake.center()));
}

} // namespace

#include "KWinBarsTest.moc"
