#pragma once

#include "Dates.h"
#include "FakeLoginItem.h"
#include "Locale.h"
#include "TempDir.h"
#include "VirtualScheduler.h"
#include "model/Settings.h"
#include "platform/core/Preferences.h"
#include "views/ViewServices.h"

#include <QCoreApplication>
#include <QStringList>
#include <memory>
#include <ostream>

QT_BEGIN_NAMESPACE
// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace qm::test {

// Runs what the views left for the next turns of the event loop, including
// what those turns leave in their turn.
inline void settle() {
    for (int turn = 0; turn < 8; ++turn)
        QCoreApplication::sendPostedEvents();
}

// The moment view tests start at, a quarter second into a minute.
inline Date viewTestNow() {
    return localDate("Europe/Berlin", 2026, 12, 16, 14, 37).addingTimeInterval(0.25);
}

// Views on a virtual clock in Berlin, in US English, with preferences in a temporary folder.
struct ViewHarness {
    InBerlinInEnglish place;
    TempConfigHome home;
    VirtualScheduler scheduler;
    FakeLoginItem loginItem;
    int quits = 0;
    std::unique_ptr<Settings> settings;

    explicit ViewHarness(Date now = viewTestNow()) : scheduler(now) {
        settings =
            std::make_unique<Settings>(Settings::Environment{scheduler, &Preferences::standard});
    }
    ViewServices services() {
        return ViewServices{*settings, scheduler, loginItem, [this] { ++quits; }};
    }
};

} // namespace qm::test
