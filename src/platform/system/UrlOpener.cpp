/*
 * Starts the configured program with the address as its argument; desktop services step in only
 * when the start itself fails.
 */
#include "platform/system/UrlOpener.h"

#include <QDesktopServices>
#include <QProcess>

namespace qm {

SystemUrlOpener::SystemUrlOpener(QString program) : program_(std::move(program)) {}

void SystemUrlOpener::open(const Url& url) {
    if (url.scheme().isEmpty())
        return;
    if (!QProcess::startDetached(program_, {url.toString()}))
        QDesktopServices::openUrl(url.toQUrl());
}

} // namespace qm
