/*
 * Gives the install tests real material to work on: bundles written to disk, processes started
 * from them, and ways to see what happened to both. Bundles made by writeBundle carry the instance
 * helper as their program; the helper writes report files named by process id, and HelperReports
 * reads them back, so a test learns about another process without talking to it. Waiting goes
 * through waitUntil, which keeps the Qt event loop turning while it polls. Create HelperReports
 * before starting a program, because the report folder reaches that program through its
 * environment.
 */
#include "InstallFixture.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::test {
namespace {

// The mode is set with chmod after writing, so the process umask cannot take bits away from it. A
// failure ends the whole test program, since no test could mean anything without its files.
void writeFile(const QString& path, const QByteArray& content, mode_t mode) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    file.close();
    ::chmod(QFile::encodeName(path).constData(), mode);
}

} // namespace

// The condition is tested before the deadline, so it runs at least once even with a timeout of 0.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents returns at once when nothing is queued, so this pause keeps the loop from
        // spinning.
        QThread::msleep(5);
    }
    return true;
}

void runEventsFor(int ms) {
    waitUntil([] { return false; }, ms);
}

bool processAlive(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // The state letter follows the program name, which stands in parentheses and may itself
    // contain ")". Searching from the end copes with that: in "42 (a) b) Z 1" the last ")" is
    // followed by a space and then Z, at close + 2.
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.size() > close + 2 && line.at(close + 2) != 'Z';
}

void endProgramsUnder(const QString& folder) {
    // The trailing slash keeps a sibling out: for /tmp/a, a program in /tmp/ab does not match.
    const QString prefix = QDir::cleanPath(folder) + u'/';
    const auto programsUnder = [&prefix] {
        QList<qint64> found;
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            if (number && pid != QCoreApplication::applicationPid() && processAlive(pid) &&
                QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)).startsWith(prefix))
                found << pid;
        }
        return found;
    };
    for (const qint64 pid : programsUnder())
        ::kill(static_cast<pid_t>(pid), SIGTERM);
    // The list is built afresh on each poll and again before SIGKILL, so only programs still
    // running after five seconds are killed. Zombies count as gone because processAlive rejects
    // them.
    if (!waitUntil([&] { return programsUnder().isEmpty(); }, 5'000))
        for (const qint64 pid : programsUnder())
            ::kill(static_cast<pid_t>(pid), SIGKILL);
}

QMap<QString, QString> snapshot(const QString& folder) {
    QMap<QString, QString> entries;
    // System adds pipes and broken links to the listing, and Hidden adds dot files, so leftovers
    // of those kinds show up in a comparison too.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        // lstat describes a link itself, not its target. The mode is written in octal with the
        // file type bits, so a regular file with 0644 gives "100644".
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        QString value = QStringLiteral("%1 %2.%3 ")
                            .arg(st.st_mode, 0, 8)
                            .arg(st.st_mtim.tv_sec)
                            .arg(st.st_mtim.tv_nsec);
        if (S_ISLNK(st.st_mode)) {
            value +=
                QStringLiteral("-> ") +
                QString::fromStdString(std::filesystem::read_symlink(path.toStdString()).string());
        } else if (S_ISREG(st.st_mode)) {
            QFile file(path);
            value += file.open(QIODevice::ReadOnly)
                         ? QString::fromLatin1(
                               QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                   .toHex())
                         : QStringLiteral("(unreadable)");
        }
        // Keys start after the folder's own path, as in "/bin/quillmark", so snapshots of two
        // different folders can be compared directly. The folder itself has no entry.
        entries.insert(path.mid(folder.size()), value);
    }
    return entries;
}

void writeBundle(const QString& path, const BundleContent& content) {
    QDir().mkpath(path + QStringLiteral("/bin"));
    QDir().mkpath(path + QStringLiteral("/share/doc"));
    QDir().mkpath(path + QStringLiteral("/lib"));
    QDir().mkpath(path + QStringLiteral("/share/icons/hicolor/scalable/apps"));
    const QJsonObject info{{QStringLiteral("CFBundleIdentifier"), content.identifier},
                           {QStringLiteral("CFBundleExecutable"), QStringLiteral("quillmark")},
                           {QStringLiteral("CFBundleShortVersionString"), content.marker}};
    writeFile(path + QStringLiteral("/Info.json"), QJsonDocument(info).toJson(), 0644);

    // The helper is copied into the bundle rather than linked, so the running program's file
    // really lies under the bundle's path.
    QFile helper(QStringLiteral(QM_INSTANCE_HELPER));
    if (!helper.open(QIODevice::ReadOnly))
        qFatal("the instance helper is missing");
    writeFile(path + QStringLiteral("/bin/quillmark"), helper.readAll(), content.executableMode);
    writeFile(path + QStringLiteral("/share/doc/notes.txt"), content.marker.toUtf8(), 0640);
    writeFile(path + QStringLiteral("/share/icons/hicolor/scalable/apps/quillmark.svg"),
              "<svg xmlns=\"http://www.w3.org/2000/svg\"><title>" + content.marker.toUtf8() +
                  "</title></svg>",
              0644);
    // The target is relative, so the link in a copied bundle leads to that copy's own notes.txt.
    QFile::link(QStringLiteral("doc/notes.txt"), path + QStringLiteral("/share/notes"));
    ::chmod(QFile::encodeName(path + QStringLiteral("/lib")).constData(), 0750);
    if (content.withPipe)
        ::mkfifo(QFile::encodeName(path + QStringLiteral("/share/pipe")).constData(), 0600);
}

QMap<QString, QString> readTrashInfo(const QString& path) {
    QMap<QString, QString> info;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return info;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Only the first "=" splits a line, so a value may contain more of them.
        const qsizetype equals = lines[i].indexOf(u'=');
        if (i == 0)
            info.insert(QString(), lines[i]);
        else if (equals > 0)
            info.insert(lines[i].left(equals), lines[i].mid(equals + 1));
    }
    return info;
}

// env_ is built from the path of dir_, so dir_ must stay declared before it.
HelperReports::HelperReports() : env_("QM_HELPER_REPORT_DIR", dir_.path().toUtf8()) {}

QMap<qint64, QString> HelperReports::started() const {
    QMap<qint64, QString> found;
    const QDir folder(dir_.path());
    // The helper writes through QSaveFile, which renames the finished file into place, so a name
    // matching *.started has its full content.
    for (const QString& name : folder.entryList({QStringLiteral("*.started")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        found.insert(name.section(u'.', 0, 0).toLongLong(), lines.value(0));
    }
    return found;
}

bool HelperReports::registeredOnTheBus(qint64 pid) const {
    QFile file(dir_.path() + QStringLiteral("/%1.started").arg(pid));
    // The newline is part of the test: without it "unregistered" would match as well.
    return file.open(QIODevice::ReadOnly) && file.readAll().endsWith("\nregistered");
}

bool HelperReports::quitReported(qint64 pid) const {
    return QFile::exists(dir_.path() + QStringLiteral("/%1.quit").arg(pid));
}

RunningCopy::RunningCopy(const QString& bundlePath) {
    process_.setProgram(bundlePath + QStringLiteral("/bin/quillmark"));
    process_.start();
    // When the start fails pid_ stays 0. The id is stored because QProcess reports 0 once the
    // process has ended.
    if (process_.waitForStarted(10'000))
        pid_ = process_.processId();
}

RunningCopy::~RunningCopy() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5'000);
    }
}

bool RunningCopy::waitUntilRegistered(const HelperReports& reports) {
    // The helper writes its report after trying to register, so once the file exists the answer is
    // final and one look is enough. A copy that never started fails without waiting.
    return pid_ != 0 && waitUntil([&] { return reports.started().contains(pid()); }) &&
           reports.registeredOnTheBus(pid());
}

} // namespace qm::test
