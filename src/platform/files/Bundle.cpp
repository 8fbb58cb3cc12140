/*
 * Works out which folder is the program's bundle, and the identifier and executable that go with
 * it. main() hands the running binary to containing(), which leaves an installed layout to at()
 * and otherwise uses the binary's own folder. at() starts from built-in values and lets Info.json
 * override them one by one.
 */
#include "platform/files/Bundle.h"

#include "platform/core/ApplicationInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace qm {
namespace {

const QString defaultExecutable = QStringLiteral("quillmark");
// A longer Info.json is cut here, and JSON cut short does not parse.
constexpr qint64 maxInfoSize = 64 * 1024;

// The name is appended to the bin folder, so a slash or ".." would lead out of it.
bool isPlainFileName(const QString& name) {
    return !name.isEmpty() && !name.contains(u'/') && name != u"." && name != u"..";
}

// A missing or non-text value reads as empty, which at() takes as not given.
QString infoString(const QJsonObject& info, const char* key) {
    const QJsonValue value = info.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

} // namespace

Bundle::Bundle(QString path, std::optional<QString> identifier, QString executablePath)
    : path_(std::move(path)), identifier_(std::move(identifier)),
      executablePath_(std::move(executablePath)) {}

Bundle Bundle::main() {
    // The link names the real binary, whatever path or symlink started it.
    return containing(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
}

Bundle Bundle::containing(const QString& executablePath) {
    const QFileInfo executable(executablePath);
    const QString folder = executable.absolutePath();
    const QFileInfo folderInfo(folder);
    // "/opt/X.app/bin/x" gives the bundle "/opt/X.app"; its executable path then comes from at(),
    // not from the argument.
    if (folderInfo.fileName() == u"bin" && folderInfo.absolutePath().endsWith(u".app"))
        return at(folderInfo.absolutePath());
    return Bundle(folder, ApplicationInfo::main().bundleIdentifier(),
                  executable.absoluteFilePath());
}

Bundle Bundle::at(const QString& bundlePath) {
    const QString path = QDir::cleanPath(QFileInfo(bundlePath).absoluteFilePath());
    std::optional<QString> identifier = ApplicationInfo::main().bundleIdentifier();
    QString executable = defaultExecutable;

    // A missing or damaged Info.json leaves the built-in values.
    QFile file(path + QStringLiteral("/Info.json"));
    if (file.open(QIODevice::ReadOnly)) {
        const QJsonDocument document = QJsonDocument::fromJson(file.read(maxInfoSize));
        const QJsonObject info = document.object();
        if (const QString value = infoString(info, "CFBundleIdentifier"); !value.isEmpty())
            identifier = value;
        if (const QString value = infoString(info, "CFBundleExecutable"); isPlainFileName(value))
            executable = value;
    }
    return Bundle(path, identifier, path + QStringLiteral("/bin/") + executable);
}

} // namespace qm
