#pragma once

#include "platform/tray/StatusItem.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <optional>

namespace qm {

// What the tray item's icon shows. Hosts that show the label beside the icon
// get the app symbol, so the title is not there twice; icon-only hosts get the
// day count alone (a named counter's on a plate), and the app icon while there
// is no start date.
struct TrayIcon {
    enum class Form { symbolic, application, number };

    Form form = Form::application;
    QString text;               // the number, for Form::number
    QColor ink;                 // lettering colour, except for Form::application
    std::optional<QColor> mark; // the update marker's colour
    bool plate = false;         // the number on a plate, for Form::number

    bool operator==(const TrayIcon&) const = default;

    static TrayIcon choose(const TitleBadge& badge, bool showsLabel, const QColor& ink);

    QImage render(int side) const;
    // The themed icon's name, or empty when only the drawn image shows it all
    // (the number, or the marker).
    QString iconName() const;
};

} // namespace qm
