#pragma once

#include "FakeHttpClient.h"
#include "StaticApplicationInfo.h"
#include "platform/core/Preferences.h"
#include "platform/system/UrlOpener.h"
#include "update/UpdateChecker.h"

#include <QStringList>

namespace qm::test {

// Records the addresses it is asked to open, and opens none.
struct RecordingOpener final : UrlOpener {
    QStringList opened;
    void open(const Url& url) override { opened << url.toString(); }
};

// The update side of the program for tests about something else: a checker
// whose feed only the test answers, and an opener that opens nothing.
struct FakeUpdates {
    FakeHttpClient http;
    StaticApplicationInfo info = StaticApplicationInfo::release("1.0");
    UpdateChecker checker;
    RecordingOpener opener;

    explicit FakeUpdates(Scheduler& scheduler)
        : checker(UpdateChecker::Environment{scheduler, http, &Preferences::standard, info}) {}
};

} // namespace qm::test
