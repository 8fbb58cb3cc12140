/*
 * Hands out the program's version, identifier and other fixed settings from macros set at compile
 * time, through one shared constant object.
 */
#include "platform/core/ApplicationInfo.h"

#include "platform/core/BuildConfig.h"

namespace qm {
namespace {

// An empty macro counts as not set, so callers get no value instead of an empty string.
std::optional<QString> nonEmpty(const char* value) {
    const QString s = QString::fromUtf8(value);
    return s.isEmpty() ? std::nullopt : std::optional<QString>(s);
}

class BuiltInApplicationInfo final : public ApplicationInfo {
public:
    std::optional<QString> marketingVersion() const override {
        return nonEmpty(QUILLMARK_MARKETING_VERSION);
    }
    std::optional<QString> buildNumberText() const override {
        return nonEmpty(QUILLMARK_BUILD_NUMBER);
    }
    std::optional<QString> bundleIdentifier() const override {
        return nonEmpty(QUILLMARK_BUNDLE_IDENTIFIER);
    }
    // Unlike the optional values above, these three are passed on even when empty.
    QString feedUrl() const override { return QString::fromUtf8(QUILLMARK_FEED_URL); }
    QString extraCaFile() const override { return QString::fromUtf8(QUILLMARK_EXTRA_CA_FILE); }
    QString installLocation() const override {
        return QString::fromUtf8(QUILLMARK_INSTALL_LOCATION);
    }
};

} // namespace

const ApplicationInfo& ApplicationInfo::main() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const BuiltInApplicationInfo info;
    return info;
}

} // namespace qm
