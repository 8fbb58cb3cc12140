#pragma once

#include "platform/tray/TrayHost.h"

#include <QColor>
#include <QStringList>

namespace qm::BarColors {

// The colour for lettering on the bar of the given host: light on GNOME's top
// bar, waybar's default style and Cinnamon's panel, from the Plasma theme and
// colour scheme on KDE, and the palette's window text elsewhere.
QColor ink(TrayHost::Kind kind);

// The ink for a KDE Plasma panel from the contents of plasmarc and
// kdeglobals, or nothing when they say nothing usable.
std::optional<QColor> kdeInk(const QByteArray& plasmarc, const QByteArray& kdeglobals);

// The KDE files the panel's colours come from, in the user's config folder.
QStringList kdeConfigFiles();

} // namespace qm::BarColors
