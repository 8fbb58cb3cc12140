#pragma once

#include "platform/files/FileManager.h"

namespace qm {

// Local files, and the user's home trash.
class LocalFileManager final : public FileManager {
public:
    bool fileExists(const QString& path) const override;
    bool trashItem(const QUrl& url) override;
    bool copyItem(const QUrl& from, const QUrl& to) override;
};

} // namespace qm
