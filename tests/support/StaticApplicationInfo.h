/*
 * Answers the application's questions about itself from plain fields that a test may set directly
 * or fill through release().
 */
#pragma once

#include "platform/core/ApplicationInfo.h"

namespace qm {

// Fixed values, for tests.
struct StaticApplicationInfo final : ApplicationInfo {
    // An unset optional reaches the caller as nullopt, so a test can also play a program that
    // lacks the value.
    std::optional<QString> marketing;
    std::optional<QString> build;
    std::optional<QString> identifier;
    QString feed;
    QString caFile;
    QString install;

    std::optional<QString> marketingVersion() const override { return marketing; }
    std::optional<QString> buildNumberText() const override { return build; }
    std::optional<QString> bundleIdentifier() const override { return identifier; }
    QString feedUrl() const override { return feed; }
    QString extraCaFile() const override { return caFile; }
    QString installLocation() const override { return install; }

    // A build of the given version and build 11, whose feed is only ever faked.
    static StaticApplicationInfo release(const char* version) {
        // Identifier, CA file and install location stay empty; a test that needs them sets them on
        // the returned copy.
        StaticApplicationInfo i;
        i.marketing = QString::fromLatin1(version);
        i.build = QStringLiteral("11");
        i.feed = QStringLiteral("https://updates.example/version.json");
        return i;
    }
};

} // namespace qm
