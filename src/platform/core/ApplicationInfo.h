#pragma once

#include <QString>
#include <optional>

namespace qm {

// Values fixed when the program is built. Read through this interface each time
// they are needed, so tests can give other values.
class ApplicationInfo {
public:
    virtual ~ApplicationInfo() = default;
    // The marketing version ("1.4"), or nothing when the build gave none.
    virtual std::optional<QString> marketingVersion() const = 0;
    // The build number as text, exactly as configured, or nothing.
    virtual std::optional<QString> buildNumberText() const = 0;
    // Reverse-DNS identifier, or nothing.
    virtual std::optional<QString> bundleIdentifier() const = 0;
    // The update feed address (https).
    virtual QString feedUrl() const = 0;
    // Test builds only: a CA certificate file trusted in addition to the system's.
    virtual QString extraCaFile() const = 0;
    // Where the self-installer puts the bundle.
    virtual QString installLocation() const = 0;

    // The values this build was configured with.
    static const ApplicationInfo& main();
};

} // namespace qm
