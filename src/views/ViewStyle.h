#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

class QWidget;

namespace qm::style {

// A large rounded semibold title; the system font stands in where no rounded face exists.
QFont titleFont(int pixelSize);
QFont headlineFont();
// Draws the widget's text in the secondary (dimmed) colour: the palette's
// window text blended towards the window colour, so it reads in light and
// dark themes alike, and follows the application's palette when it changes.
void makeSecondary(QWidget* widget);
// That colour for a palette.
QColor secondaryTextColor(const QPalette& palette);
// A thin horizontal rule.
QWidget* divider(QWidget* parent);

} // namespace qm::style
