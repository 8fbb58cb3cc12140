/*
 * Walks the layout tree depth first and raises each widget in turn, so siblings end up in the
 * order they were met; spacers are passed over.
 */
#include "views/ReadingOrder.h"

#include <QLayout>
#include <QWidget>

namespace qm {
namespace {

void raiseInOrder(QLayout& layout) {
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem* item = layout.itemAt(i);
        if (QWidget* widget = item->widget())
            widget->raise(); // to the end of its parent's children
        else if (QLayout* inner = item->layout())
            raiseInOrder(*inner);
    }
}

} // namespace

void followLayoutOrder(QWidget& view) {
    if (QLayout* layout = view.layout())
        raiseInOrder(*layout);
}

} // namespace qm
