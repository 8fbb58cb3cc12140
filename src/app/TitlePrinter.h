#pragma once

#include "model/Settings.h"

#include <QString>

namespace qm {

// The tray's title for status bars that run a command, from the stored start date.
// Reads the preferences and never writes them.
class TitlePrinter {
public:
    explicit TitlePrinter(Settings::Environment environment);

    // The title and a newline.
    QString text() const;
    // One line of JSON for waybar's custom module: text, tooltip (the since and
    // breakdown texts) and class ("counting", or "unset" without a start date).
    QString json() const;

private:
    Settings settings_;
};

} // namespace qm
