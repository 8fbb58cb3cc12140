/*
 * Changes environment variables in constructors and restores them in destructors, so nested
 * objects must end in reverse order.
 */
#include "TempDir.h"

#include "platform/core/Preferences.h"

namespace qm::test {

TempConfigHome::TempConfigHome() {
    if (qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
        previous_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
}

TempConfigHome::~TempConfigHome() {
    if (previous_)
        qputenv("XDG_CONFIG_HOME", *previous_);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

QString TempConfigHome::preferencesPath() const {
    return Preferences::standardPath();
}

ScopedEnv::ScopedEnv(const char* name, const QByteArray& value) : name_(name) {
    // An unset variable leaves previous_ empty, unlike one set to an empty string, so the
    // destructor knows whether to unset or restore.
    if (qEnvironmentVariableIsSet(name))
        previous_ = qgetenv(name);
    qputenv(name, value);
}

ScopedEnv::~ScopedEnv() {
    if (previous_)
        qputenv(name_, *previous_);
    else
        qunsetenv(name_);
}

} // namespace qm::test
