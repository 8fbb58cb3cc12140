// Opens and closes the panel the way a click on the tray item does, and prints
// how long each opening takes from the click (the host's Activate) until the
// panel's window is exposed, and the process's memory before and after.
//
// Needs an X server; bench/views/run_panel_bench.sh brings a headless one:
//   bench/views/run_panel_bench.sh build-ci/bin/panel_bench [--cycles 200] [--view main|welcome]
// With --floor it times a bare Qt popup instead, the floor for both figures.
#include "app/AppDelegate.h"
#include "app/ProgramUpdateChecker.h"
#include "model/Settings.h"
#include "platform/core/ApplicationInfo.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Preferences.h"
#include "platform/events/QtScheduler.h"
#include "platform/login/LoginItemService.h"
#include "platform/panel/PanelWindow.h"
#include "platform/system/UrlOpener.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <vector>

namespace {

// A tray item whose clicks the benchmark makes.
class BenchButton final : public qm::StatusItemButton {
public:
    // The title is kept only for title() to hand back; nothing is drawn, so a cycle's time holds
    // no tray backend work.
    void setTitle(const QString& title) override { title_ = title; }
    void setAttributedTitle(const qm::AttributedTitle&) override {}
    QString title() const override { return title_; }
    void setBadge(const qm::TitleBadge&) override {}
    void setToolTip(const QString&, const QString&) override {}
    // AppDelegate hands over its togglePanel here during applicationDidFinishLaunching. click()
    // must not come before that, as calling an empty std::function throws.
    void setAction(std::function<void()> action) override { action_ = std::move(action); }
    // A fixed point, so that each opening is anchored alike: togglePanel passes it on to the
    // panel's showAt.
    std::optional<QPoint> clickPoint() const override { return QPoint(600, 15); }
    void click() { action_(); }

private:
    QString title_;
    std::function<void()> action_;
};

// The delegate owns the item, but the button belongs to BenchBar and is only referenced here. That
// way main can go on clicking it directly, and the bar has to outlive the item.
class BenchItem final : public qm::StatusItem {
public:
    explicit BenchItem(BenchButton& button) : button_(button) {}
    qm::StatusItemButton* button() override { return &button_; }
    void setMenu(qm::StatusMenu) override {}
    void setMenuWillOpen(std::function<void()>) override {}
    // In a tray: the panel opens at the item, never as a window.
    bool isShown() const override { return true; }
    void setShownChanged(std::function<void()>) override {}

private:
    BenchButton& button_;
};

class BenchBar final : public qm::StatusBar {
public:
    std::unique_ptr<qm::StatusItem> statusItem() override {
        return std::make_unique<BenchItem>(button);
    }
    BenchButton button;
};

// Reports no registration and no error and changes nothing, so a benchmark run leaves the user's
// login items as they were.
class NoLoginItem final : public qm::LoginItemService {
public:
    Status status() const override { return Status::notRegistered; }
    std::optional<qm::LoginItemError> registerApp() override { return std::nullopt; }
    std::optional<qm::LoginItemError> unregisterApp() override { return std::nullopt; }
};

// Tells when a window has been exposed on screen, or taken off it.
class ExposeWatch final : public QObject {
public:
    // An Expose event also arrives when a window leaves the screen, so the state is read from the
    // window instead of being taken as true. The cast holds because main installs the filter on a
    // QWindow only. Returning false lets the window handle the event as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose) {
            exposed = static_cast<QWindow*>(watched)->isExposed();
            if (loop)
                loop->quit();
        }
        return false;
    }
    bool exposed = false;
    QEventLoop* loop = nullptr;

    // Returns at once if the state was reached inside open(), when loop was still null and only
    // the flag was set. Otherwise it waits again after each Expose event that brought the other
    // state.
    void waitUntil(bool state) {
        QEventLoop wait;
        loop = &wait;
        while (exposed != state)
            wait.exec();
        // The loop lives on this stack frame. Left set, the pointer would dangle when the Expose
        // event of the next closing arrives.
        loop = nullptr;
    }
};

// Reads one figure of this process, in kB. The name includes its colon: for "VmRSS:   51200 kB"
// the name is cut off, the rest trimmed to "51200 kB" and the part before the space returned as
// 51200. The result is -1 when the file cannot be opened or has no such line.
long statusField(const char* name) {
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(static_cast<int>(qstrlen(name))).trimmed().split(' ').first().toLong();
    return -1;
}

// Nearest rank in the sorted values; v is a copy, so the caller's order stays. With 200 values, p
// = 0.5 gives 99.5 + 0.5, index 100, and p = 0.9 gives 179.1 + 0.5, cut to index 179. Needs at
// least one value, as size() - 1 would wrap.
double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5)];
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int cycles = 200;
    bool welcome = false;
    bool floor = false;
    const QStringList args = QApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--cycles") && i + 1 < args.size())
            cycles = args[++i].toInt();
        else if (args[i] == QLatin1String("--view") && i + 1 < args.size())
            welcome = args[++i] == QLatin1String("welcome");
        else if (args[i] == QLatin1String("--floor"))
            floor = true;
    }

    // An empty directory, removed at exit. The variable has to be set before the first preferences
    // are opened below.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qm::QtScheduler scheduler(qm::SystemClock::instance());
    if (!welcome)
        qm::Preferences::standard().setDate(QStringLiteral("startDate"),
                                            scheduler.now().addingTimeInterval(-1234.5 * 86400));
    qm::Settings settings(qm::Settings::Environment{scheduler, &qm::Preferences::standard});
    BenchBar bar;
    NoLoginItem loginItem;
    qm::NotificationCenter defaultCenter, workspaceCenter;
    const auto updater = qm::programUpdateChecker(scheduler, qm::ApplicationInfo::main(),
                                                  &qm::Preferences::standard);
    qm::SystemUrlOpener opener;
    qm::AppDelegate::Services services{settings,      scheduler,       bar,
                                       defaultCenter, workspaceCenter, *updater,
                                       loginItem,     opener,          &qm::Preferences::standard};
    // Has to be a shared_ptr: the delegate's callbacks go through weak_from_this(), which would be
    // empty for an object on the stack, and clicks would then do nothing. The objects in Services
    // are held by reference and declared earlier, so they outlive it.
    auto delegate = std::make_shared<qm::AppDelegate>(std::move(services));
    delegate->applicationDidFinishLaunching();
    // As a user finds it: running for a few seconds before the first click.
    {
        // Three seconds is past the delegate's prepareViews at 2 s and its first-run panel at 0.5
        // s, so the content is already built when the first click is timed.
        QEventLoop running;
        QTimer::singleShot(3000, &running, &QEventLoop::quit);
        running.exec();
    }
    // The first run's panel opened by itself meanwhile: closed again.
    if (welcome && delegate->panel().isVisible())
        bar.button.click();

    // The floor: a bare Qt popup with one label, opened and closed the same way.
    QWidget bare(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    (new QVBoxLayout(&bare))->addWidget(new QLabel(QStringLiteral("12 days"), &bare));
    // Centred below the click point of BenchButton: 460 + 280 / 2 = 600.
    bare.setGeometry(460, 19, 280, 300);

    // The delegate has been launched with --floor too, so both kinds of run carry the same process
    // around the window.
    QWidget& window = floor ? bare : static_cast<QWidget&>(delegate->panel());
    const std::function<void()> open = [&] {
        if (floor)
            bare.show();
        else
            bar.button.click();
    };
    // The panel closes by the same click that opens it, because togglePanel dismisses a visible
    // panel. Calls to open and close therefore have to alternate.
    const std::function<void()> close = [&] {
        if (floor)
            bare.close();
        else
            bar.button.click();
    };
    // Creates the native window now. Before that windowHandle() is null, and the filter has to be
    // in place for the first opening.
    window.winId();
    ExposeWatch watch;
    window.windowHandle()->installEventFilter(&watch);

    std::vector<double> openMs;
    long rssAfterWarmUp = 0, anonAfterWarmUp = 0;
    std::size_t heapAfterWarmUp = 0;
    constexpr int warmUp = 10;
    QElapsedTimer clock;
    for (int i = 0; i < warmUp + cycles; ++i) {
        // Taken before the first measured opening, so the differences printed at the end cover
        // exactly the measured cycles.
        if (i == warmUp) {
            rssAfterWarmUp = statusField("VmRSS:");
            anonAfterWarmUp = statusField("RssAnon:");
            heapAfterWarmUp = mallinfo2().uordblks;
        }
        // A true left over from the previous round would end the wait before the new window is up.
        watch.exposed = false;
        clock.start();
        open();
        watch.waitUntil(true);
        const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        // Keeps the very first opening as the cold figure and drops the other nine of the warm-up:
        // 200 cycles leave 201 entries.
        if (i >= warmUp || i == 0)
            openMs.push_back(ms);
        close();
        // Let the window leave the screen before the next opening.
        for (int turn = 0; turn < 100 && window.windowHandle()->isExposed(); ++turn)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // The cold opening is taken out, so that median, p90 and max speak of warmed-up openings only.
    const double first = openMs.front();
    openMs.erase(openMs.begin());
    const long rssEnd = statusField("VmRSS:");
    const long anonEnd = statusField("RssAnon:");

    const std::size_t heapEnd = mallinfo2().uordblks;
    std::printf("platform %s, %s, %d open/close cycles after %d to warm up\n",
                qPrintable(QGuiApplication::platformName()),
                floor ? "floor: a bare Qt popup with one label"
                      : (welcome ? "panel with the welcome view" : "panel with the main view"),
                cycles, warmUp);
    std::printf(
        "click to window exposed: first %.2f ms; median %.2f ms, p90 %.2f ms, max %.2f ms\n", first,
        percentile(openMs, 0.5), percentile(openMs, 0.9),
        *std::max_element(openMs.begin(), openMs.end()));
    std::printf("memory after warm-up: VmRSS %ld kB, RssAnon %ld kB, heap in use %zu kB\n",
                rssAfterWarmUp, anonAfterWarmUp, heapAfterWarmUp / 1024);
    // Heap figures become double before the subtraction, since an unsigned difference would wrap
    // when the heap has shrunk. A growth of 20480 bytes over 200 cycles prints as +20.0 kB and 102
    // bytes a cycle.
    std::printf("memory after %d cycles: VmRSS %+ld kB, RssAnon %+ld kB, heap in use %+.1f kB "
                "(%.0f bytes a cycle)\n",
                cycles, rssEnd - rssAfterWarmUp, anonEnd - anonAfterWarmUp,
                (static_cast<double>(heapEnd) - static_cast<double>(heapAfterWarmUp)) / 1024,
                (static_cast<double>(heapEnd) - static_cast<double>(heapAfterWarmUp)) / cycles);
    return 0;
}
