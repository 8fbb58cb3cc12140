#include "app/TitleFollower.h"

#include "platform/core/Calendar.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <utility>

namespace qm {

TitleFollower::TitleFollower(Environment environment) : env_(std::move(environment)) {}

TitleFollower::~TitleFollower() = default;

void TitleFollower::start() {
    for (const auto name : {Notification::calendarDayChanged, Notification::systemClockDidChange,
                            Notification::systemTimeZoneDidChange})
        observers_.push_back(env_.defaultCenter.addObserver(name, [this] { update(); }));
    for (const auto name : {Notification::didWake, Notification::screensDidWake,
                            Notification::sessionDidBecomeActive})
        observers_.push_back(env_.workspaceCenter.addObserver(name, [this] { update(); }));
    watchPreferences();
    update();
}

void TitleFollower::update() {
    if (failed_)
        return;
    ++looks_;
    // After a clock or zone change the next midnight is another instant.
    armMidnight();
    const QString line = env_.line();
    if (line == written_)
        return;
    if (!env_.write(line)) {
        failed_ = true;
        if (env_.outputFailed)
            env_.outputFailed();
        return;
    }
    written_ = line;
    ++writes_;
}

void TitleFollower::armMidnight() {
    const auto next = Calendar::current().startOfNextDay(env_.scheduler.now());
    // A second past it, so the day has surely turned.
    const std::optional<Date> fire =
        next ? std::optional(next->addingTimeInterval(1.0)) : std::nullopt;
    if (midnight_ && midnight_->isValid() && fire == midnightFireDate_)
        return;
    midnight_.reset();
    midnightFireDate_ = fire;
    if (fire)
        midnight_ = env_.scheduler.wallClockTimer(*fire, [this] { update(); });
}

void TitleFollower::watchPreferences() {
    if (env_.preferencesPath.isEmpty())
        return;
    watcher_ = new QFileSystemWatcher(this);
    // Writes replace the file (a new one renamed over it) and hand edits may
    // change it in place: its folder is watched, and the file while it exists.
    // A folder that does not exist yet is looked for from the nearest one that does.
    const auto rewatch = [this] {
        QString folder = QFileInfo(env_.preferencesPath).absolutePath();
        while (!QFileInfo(folder).isDir() && folder != QDir::rootPath())
            folder = QFileInfo(folder).absolutePath();
        QStringList wanted{folder};
        if (QFileInfo(env_.preferencesPath).isFile())
            wanted << env_.preferencesPath;
        for (const QString& path : watcher_->files() + watcher_->directories())
            if (!wanted.contains(path))
                watcher_->removePath(path);
        for (const QString& path : wanted)
            if (!watcher_->files().contains(path) && !watcher_->directories().contains(path))
                watcher_->addPath(path);
    };
    rewatch();
    // A write comes as several events (truncated, then written; or made, then
    // renamed over it): the file is read once they have settled, never half-written.
    const auto changed = [this, rewatch] {
        rewatch();
        if (settling_)
            settling_->cancel();
        settling_ = std::make_shared<DispatchWorkItem>([this] { update(); });
        env_.scheduler.asyncAfter(settleTime, settling_);
    };
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, changed);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, changed);
}

} // namespace qm
