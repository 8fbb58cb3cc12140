#pragma once

#include "platform/net/Url.h"

#include <QString>

namespace qm {

// Hands an address to the user's default handler for its scheme.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Passes the address on unchanged and does not look at the result.
    virtual void open(const Url& url) = 0;
};

// Runs `program` (xdg-open) with the address as its one argument, never through
// a shell; when it cannot be started, asks Qt's desktop services instead. An
// address without a scheme names no handler and is not opened: as an argument
// it could read as an option or a local file.
class SystemUrlOpener final : public UrlOpener {
public:
    explicit SystemUrlOpener(QString program = QStringLiteral("xdg-open"));
    void open(const Url& url) override;

private:
    QString program_;
};

} // namespace qm
