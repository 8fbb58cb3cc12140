#pragma once

#include <QFont>

class QLabel;
class QWidget;

namespace qm::style {

// A large rounded semibold title; the system font stands in where no rounded face exists.
QFont titleFont(int pixelSize);
QFont headlineFont();
// Draws the label's text in the secondary (dimmed) colour.
void makeSecondary(QLabel* label);
// A thin horizontal rule.
QWidget* divider(QWidget* parent);

} // namespace qm::style
