/*
 * Learns where KWin's docks are by having KWin run a small script that reports their frames back
 * over D-Bus. refresh() writes the script and looks up KWin's bus connection, load() has the
 * script loaded and run, and report() receives the answer, ends the request and stores the bars
 * that at() searches. A request is in flight while plugin_ is not empty, and only one can be. Its
 * name also serves as a token: each callback compares its own copy with plugin_, so that a late
 * reply cannot disturb a newer request.
 */
#include "platform/panel/KWinBars.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QTemporaryFile>
#include <QTimer>

namespace qm {
namespace {

constexpr const char* kwinService = "org.kde.KWin";
constexpr const char* scriptingPath = "/Scripting";
constexpr const char* scriptingInterface = "org.kde.kwin.Scripting";
constexpr const char* objectPath = "/app/quillmark/KWinBars";
// A script that never reports is unloaded after this long.
constexpr int answerTimeoutMs = 3000;

// Plasma 6 lists windows in stackingOrder, 5 in clientList().
constexpr const char* scriptTemplate = R"js(
const windows = workspace.stackingOrder || workspace.clientList();
const docks = windows.filter(w => w.dock).map(w => {
    const g = w.frameGeometry;
    return [g.x, g.y, g.width, g.height];
});
const size = workspace.virtualScreenSize;
callDBus("%1", "%2", "app.quillmark.KWinBars", "report",
         JSON.stringify({desktop: [size.width, size.height], docks: docks}));
)js";

// Only builds the message; the caller adds arguments and sends it.
QDBusMessage scriptingCall(const QString& path, const QString& interface, const QString& method) {
    return QDBusMessage::createMethodCall(QLatin1String(kwinService), path, interface, method);
}

} // namespace

KWinBars::KWinBars(QObject* parent) : QObject(parent) {}

KWinBars::~KWinBars() {
    // Unloads a script still in flight, so that it does not stay behind in KWin.
    finish();
    if (registered_)
        QDBusConnection::sessionBus().unregisterObject(QLatin1String(objectPath));
}

void KWinBars::refresh() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // A call during a running request does nothing; that request's answer serves for both.
    if (!plugin_.isEmpty() || noKWin_ || !bus.isConnected())
        return;
    // The object must be on the bus before the script runs, or its report would find no receiver.
    // It stays registered for later requests.
    if (!registered_)
        registered_ = bus.registerObject(QLatin1String(objectPath), this,
                                         QDBusConnection::ExportScriptableSlots);
    if (!registered_)
        return;
    // KWin is given the file's name, not its text, so the file has to exist until finish() drops
    // it.
    script_ = std::make_unique<QTemporaryFile>(QDir::tempPath() +
                                               QStringLiteral("/quillmark-bars-XXXXXX.js"));
    if (!script_->open()) {
        script_.reset();
        return;
    }
    // The script's %1 and %2 become this connection's unique bus name and the object path, the
    // address it reports to. Any other percent sign followed by a digit in the template would be
    // taken for a placeholder too.
    script_->write(QString::fromLatin1(scriptTemplate)
                       .arg(bus.baseService(), QLatin1String(objectPath))
                       .toUtf8());
    // Buffered text must reach the file before KWin opens it.
    script_->flush();
    // The counter sets apart the requests of one process and the process id those of several:
    // process 4242 asks as quillmark-bars-4242-1, then quillmark-bars-4242-2.
    plugin_ = QStringLiteral("quillmark-bars-%1-%2")
                  .arg(QCoreApplication::applicationPid())
                  .arg(++asked_);

    // KWin's own connection first: the report must come from it.
    const QString plugin = plugin_;
    QDBusMessage owner = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    owner << QLatin1String(kwinService);
    auto* asking = new QDBusPendingCallWatcher(bus.asyncCall(owner), this);
    connect(asking, &QDBusPendingCallWatcher::finished, this,
            [this, plugin](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<QString> name = *call;
                // The request this reply belongs to has already ended, by timeout for instance.
                if (plugin != plugin_)
                    return;
                if (name.isError()) {
                    // Another desktop: no need to ask again.
                    noKWin_ = true;
                    finish();
                    return;
                }
                // This is the unique connection name, which report() compares with the sender; it
                // must be set before the script can run.
                kwin_ = name.value();
                load();
            });
    QTimer::singleShot(answerTimeoutMs, this, [this, plugin] {
        // Does nothing if the request was answered or a newer one has begun.
        if (plugin == plugin_)
            finish();
    });
}

void KWinBars::load() {
    QDBusMessage load =
        scriptingCall(QLatin1String(scriptingPath), QLatin1String(scriptingInterface),
                      QStringLiteral("loadScript"));
    load << script_->fileName() << plugin_;
    const QString plugin = plugin_;
    auto* loading =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(load), this);
    connect(loading, &QDBusPendingCallWatcher::finished, this,
            [this, plugin](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<int> id = *call;
                if (plugin != plugin_)
                    return;
                // Nothing has been started under a negative id, so the request ends here instead
                // of waiting for the timeout.
                if (id.isError() || id.value() < 0) {
                    finish();
                    return;
                }
                // Each loaded script has its own object, named by its id: id 3 is run at
                // /Scripting/Script3.
                const QDBusMessage run =
                    scriptingCall(QStringLiteral("/Scripting/Script%1").arg(id.value()),
                                  QStringLiteral("org.kde.kwin.Script"), QStringLiteral("run"));
                auto* running =
                    new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(run), this);
                connect(running, &QDBusPendingCallWatcher::finished, this,
                        [this, plugin](QDBusPendingCallWatcher* ran) {
                            ran->deleteLater();
                            // Success leaves the request open, because the bars arrive separately
                            // through report().
                            if (ran->isError() && plugin == plugin_)
                                finish();
                        });
            });
}

// Ends the current request, whatever its outcome, and can be called again without effect. Clearing
// plugin_ makes the callbacks still pending ignore their replies and lets refresh() start anew.
void KWinBars::finish() {
    if (plugin_.isEmpty())
        return;
    // With no KWin on the bus there is nobody to unload the script.
    if (noKWin_) {
        plugin_.clear();
        script_.reset();
        return;
    }
    QDBusMessage unload =
        scriptingCall(QLatin1String(scriptingPath), QLatin1String(scriptingInterface),
                      QStringLiteral("unloadScript"));
    unload << plugin_;
    // The reply is not awaited: nothing here depends on it.
    QDBusConnection::sessionBus().asyncCall(unload);
    plugin_.clear();
    script_.reset();
}

void KWinBars::report(const QString& json) {
    // Only the script this object loaded answers, through KWin's connection.
    if (plugin_.isEmpty() || !calledFromDBus() || kwin_.isEmpty() || message().service() != kwin_)
        return;
    // Done before parsing, so that a malformed report ends the request as well, and a slot
    // connected to changed() may call refresh() at once.
    finish();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const auto bars = parse(json, screen ? screen->virtualSize() : QSize());
    // An unusable report keeps the bars known so far, and an unchanged list emits no signal.
    if (!bars || *bars == bars_)
        return;
    bars_ = *bars;
    emit changed();
}

std::optional<QRect> KWinBars::at(QPoint point) const {
    // Bottom to top: the last bar that holds the point is the one on top.
    std::optional<QRect> found;
    for (const QRect& bar : bars_)
        if (bar.contains(point))
            found = bar;
    return found;
}

// Turns a report into rectangles in Qt's pixels, in the order KWin listed them. An empty list of
// docks is a valid answer, distinct from nullopt.
std::optional<QList<QRect>> KWinBars::parse(const QString& report, QSize desktop) {
    const QJsonObject root = QJsonDocument::fromJson(report.toUtf8()).object();
    const QJsonArray size = root.value(QLatin1String("desktop")).toArray();
    const QJsonValue docks = root.value(QLatin1String("docks"));
    if (size.size() != 2 || !docks.isArray() || desktop.isEmpty())
        return std::nullopt;
    const double width = size[0].toDouble();
    const double height = size[1].toDouble();
    if (width <= 0 || height <= 0)
        return std::nullopt;
    // KWin's logical pixels against Qt's on Xwayland: they differ where
    // Xwayland's clients scale themselves.
    const double sx = desktop.width() / width;
    const double sy = desktop.height() / height;
    QList<QRect> bars;
    for (const QJsonValue dock : docks.toArray()) {
        const QJsonArray g = dock.toArray();
        // One malformed dock rejects the whole report, so a partial list never replaces a good
        // one.
        if (g.size() != 4 || !g[0].isDouble() || !g[1].isDouble() || !g[2].isDouble() ||
            !g[3].isDouble() || g[2].toDouble() <= 0 || g[3].toDouble() <= 0)
            return std::nullopt;
        bars.append(QRectF(g[0].toDouble() * sx, g[1].toDouble() * sy, g[2].toDouble() * sx,
                           g[3].toDouble() * sy)
                        .toAlignedRect());
    }
    return bars;
}

} // namespace qm
