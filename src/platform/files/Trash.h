#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace qm {

// The user's trash can as desktops share it: `files/` holds the trashed items,
// `info/<name>.trashinfo` where each came from and when it was trashed.
class Trash {
public:
    explicit Trash(QString directory);
    // $XDG_DATA_HOME/Trash, read anew on each call.
    static Trash home();

    QString directory() const { return directory_; }

    // Moves the file, link or folder at `path` into the trash under a name no other
    // entry uses. Returns where it went, or nothing when it stayed where it was.
    std::optional<QString>
    trashItem(const QString& path,
              const QDateTime& deletionDate = QDateTime::currentDateTime()) const;

private:
    QString directory_;
};

} // namespace qm
