#pragma once

#include "TempDir.h"
#include "platform/instances/Application.h"
#include "platform/system/Alert.h"

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <sys/types.h>

namespace qm::test {

inline const QString testIdentifier = QStringLiteral("app.quillmark.test.Quillmark");

// Runs the event loop until `condition` holds, for at most `timeoutMs`.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 15'000);
// Runs the event loop for `ms`, so that a message that should not come has time to.
void runEventsFor(int ms);
// True while the process exists and is not a zombie.
bool processAlive(qint64 pid);
// Ends every process whose program file lies under `folder`: copies a test
// started (or had started) that would outlive it and hold its output open.
void endProgramsUnder(const QString& folder);

// Everything under a folder: per relative path its type and permission bits, its
// modification time and its content digest or link target.
QMap<QString, QString> snapshot(const QString& folder);

struct BundleContent {
    QString marker; // the text of share/doc/notes.txt
    QString identifier = testIdentifier;
    mode_t executableMode = 0755;
    bool withPipe = false; // a named pipe, which cannot be copied
};
// A bundle whose executable is the instance helper, with a private file, a symbolic
// link and an empty folder.
void writeBundle(const QString& path, const BundleContent& content);

// The "[Trash Info]" file as key/value pairs; the first line under the key "".
QMap<QString, QString> readTrashInfo(const QString& path);

// The folder the instance helpers report into, named in QM_HELPER_REPORT_DIR.
class HelperReports {
public:
    HelperReports();
    // The bundle path each started helper reported, by process id.
    QMap<qint64, QString> started() const;
    bool registeredOnTheBus(qint64 pid) const;
    bool quitReported(qint64 pid) const;

private:
    QTemporaryDir dir_;
    ScopedEnv env_;
};

// The instance helper inside a bundle, started by the test.
class RunningCopy {
public:
    explicit RunningCopy(const QString& bundlePath);
    ~RunningCopy();
    // Waits until it has registered on the bus.
    bool waitUntilRegistered(const HelperReports& reports);
    // Kept after it has ended.
    qint64 pid() const { return pid_; }
    QProcess& process() { return process_; }

private:
    QProcess process_;
    qint64 pid_ = 0;
};

// Records the alert and the termination in one ordered log.
class RecordingAlert final : public Alert {
public:
    explicit RecordingAlert(QStringList& log) : log_(log) {}
    void runModal(const QString& message, const QString& informative) override {
        log_.append(QStringLiteral("alert: ") + message + QStringLiteral(" | ") + informative);
    }

private:
    QStringList& log_;
};

class RecordingApplication final : public Application {
public:
    explicit RecordingApplication(QStringList& log) : log_(log) {}
    void terminate() override { log_.append(QStringLiteral("terminate")); }

private:
    QStringList& log_;
};

} // namespace qm::test
