#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <initializer_list>

class QLabel;
class QVBoxLayout;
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
// The column a view lays its sections out in: 14 px apart, edge to edge.
QVBoxLayout* column(QWidget* view);
// A named counter's name, as the column's first line; nothing for the default counter.
void addCounterName(QVBoxLayout* column, const QString& name, QWidget* view);
// The column's header: `title` in a large font over the secondary `lines`, 4 px
// apart, all wrapped so that none is cut short in a wide font.
void addHeader(QVBoxLayout* column, QLabel* title, int titleSize,
               std::initializer_list<QLabel*> lines);

} // namespace qm::style
