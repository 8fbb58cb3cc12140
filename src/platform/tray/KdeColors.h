#pragma once

#include <QByteArray>
#include <QColor>
#include <QPalette>
#include <optional>

namespace qm::KdeColors {

// One "r,g,b" colour of a KDE config file such as kdeglobals, by group and key.
std::optional<QColor> color(const QByteArray& file, const char* group, const char* key);

// A plain value of such a file, or empty.
QByteArray entry(const QByteArray& file, const char* group, const char* key);

// The colour scheme kdeglobals names, laid over `base`; nothing when it names
// no window colours. Qt reads the scheme only at start: this is how the
// program follows a switch while it runs.
std::optional<QPalette> palette(const QByteArray& kdeglobals, const QPalette& base);

} // namespace qm::KdeColors
