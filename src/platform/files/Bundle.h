#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace qm {

// The folder the program runs from. An installed program lives in a relocatable
// `Name.app` folder: `bin/<executable>` plus `Info.json` naming the identifier,
// the versions and the executable. A program outside such a folder (a build tree)
// counts the folder of its executable as its bundle.
class Bundle {
public:
    Bundle(QString path, std::optional<QString> identifier, QString executablePath);

    // The bundle of the running program, found from its own executable.
    static Bundle main();
    // The bundle that holds the given executable.
    static Bundle containing(const QString& executablePath);
    // The `.app` folder at the given path.
    static Bundle at(const QString& bundlePath);

    QString path() const { return path_; }
    QUrl url() const { return QUrl::fromLocalFile(path_); }
    // Reverse-DNS identifier: from Info.json, else the build setting.
    std::optional<QString> identifier() const { return identifier_; }
    QString executablePath() const { return executablePath_; }

private:
    QString path_;
    std::optional<QString> identifier_;
    QString executablePath_;
};

} // namespace qm
