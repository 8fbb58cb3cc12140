#pragma once

class QWidget;

namespace qm {

// Puts the view's child widgets in the order its layout shows them, top to
// bottom and in reading order along a row: screen readers walk the children
// in that order, whatever order they were made in.
void followLayoutOrder(QWidget& view);

} // namespace qm
