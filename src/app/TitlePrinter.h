#pragma once

#include "model/Settings.h"

#include <QString>

namespace qm {

// The tray's title for status bars that run a command, from the stored start date.
// Reads the preferences and never writes them.
class TitlePrinter {
public:
    // `offeredVersion`: a newer build the running program found; empty for none.
    explicit TitlePrinter(Settings::Environment environment, QString offeredVersion = {});

    // The title and a newline; with an offer, the title marked as the tray marks
    // it ("12 days ●").
    QString text() const;
    // One line of JSON for waybar's custom module: text, tooltip (the since and
    // breakdown texts, and the offer) and class ("counting", or "unset" without
    // a start date).
    QString json() const;

private:
    QString title() const;

    Settings settings_;
    QString offeredVersion_;
};

} // namespace qm
