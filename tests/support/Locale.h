#pragma once

#include "TempDir.h"

#include <QLocale>

namespace qm::test {

// Qt's locale for the lifetime of the object; Qt reads the environment's only at start-up.
class ScopedQtLocale {
public:
    explicit ScopedQtLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ScopedQtLocale() { QLocale::setDefault(previous_); }
    ScopedQtLocale(const ScopedQtLocale&) = delete;
    ScopedQtLocale& operator=(const ScopedQtLocale&) = delete;

private:
    QLocale previous_;
};

// Berlin's time zone and US English, for the environment and for Qt, while it lives.
struct InBerlinInEnglish {
    ScopedEnv tz{"TZ", "Europe/Berlin"};
    ScopedEnv lc{"LC_ALL", "en_US.UTF-8"};
    ScopedQtLocale qtLocale{QLocale(QLocale::English, QLocale::UnitedStates)};
};

} // namespace qm::test
