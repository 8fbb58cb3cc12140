#pragma once

#include "platform/core/Date.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Scheduler.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QFileSystemWatcher;

namespace qm {

// Keeps a status bar's text up to date without polling: writes the title's line
// once, then again each time it would read differently, and nothing in between.
// It looks again at midnight, when the clock or the zone is set, after a wake or
// an unlock, and when the preferences file changes (the running program's
// writes and hand edits alike). It wakes for nothing else.
// A QObject only to own its file watcher and the connections to it.
class TitleFollower final : public QObject {
public:
    struct Environment {
        Scheduler& scheduler;
        NotificationCenter& defaultCenter;
        NotificationCenter& workspaceCenter;
        // The line as it reads now, newline included.
        std::function<QString()> line;
        // The preferences file the line is read from.
        QString preferencesPath;
        // Hands a line on; false when it could not be written.
        std::function<bool(const QString&)> write;
        // Called once, when the output has failed: nothing more is written.
        std::function<void()> outputFailed;
    };

    explicit TitleFollower(Environment environment);
    ~TitleFollower() override;

    // Writes the first line and starts following.
    void start();
    // Writes the line if it reads differently from the last one written.
    void update();

    // Times the line was worked out and written, for benchmarks.
    int looks() const { return looks_; }
    int writes() const { return writes_; }

private:
    void armMidnight();
    void watchPreferences();

    // How long the preferences file has to be left alone before it is read.
    static constexpr double settleTime = 0.2;

    Environment env_;
    std::shared_ptr<DispatchWorkItem> settling_;
    std::optional<QString> written_;
    std::unique_ptr<Timer> midnight_;
    std::optional<Date> midnightFireDate_;
    std::vector<AnyCancellable> observers_;
    QFileSystemWatcher* watcher_ = nullptr;
    bool failed_ = false;
    int looks_ = 0;
    int writes_ = 0;
};

} // namespace qm
