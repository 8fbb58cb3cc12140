#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <initializer_list>

class QCalendarWidget;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace qm::style {

// The least contrast the program draws with, a little over the accessibility
// guidelines' 4.5:1 for text and 3:1 for a control's boundary, focus ring or
// state mark, so that rounding never brings a colour under them.
constexpr double textContrast = 4.6;
constexpr double graphicContrast = 3.1;
// The contrast ratio of two colours as the guidelines define it, 1 to 21.
double contrastRatio(const QColor& a, const QColor& b);
// `color` made darker or lighter, its hue kept, until it reaches `ratio` against
// each of `grounds`; unchanged where it does already.
QColor readableOn(const QColor& color, std::initializer_list<QColor> grounds, double ratio);
// The palette with its selection readable: its text at `textContrast` on the
// selection's fill. The fill darkens or lightens; but where `keepAccent` and
// the window is dark, the fill stays as it is (styles draw focus and marks in
// it, on the window, where a darker one would sink) and the text takes the
// window's colour instead.
QPalette withReadableSelection(const QPalette& palette, bool keepAccent = false);
// Keeps what the program draws readable whatever colours it is given: the
// application's selection (now and after every palette change), and, over
// Qt's Fusion style, boundaries and focus rings that stand out from the
// window. Call once, before any window shows.
void keepReadable();
// Makes a calendar read in its palette, and follow it: the days it marks as
// weekend (Qt's pure red) in a red that reads on their ground, the month arrows
// in the colour of the month's name on the bar they share.
void readableCalendar(QCalendarWidget* calendar);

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
