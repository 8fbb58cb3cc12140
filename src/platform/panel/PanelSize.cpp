#include "platform/panel/PanelSize.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace qm {

int PanelSize::height(double a, double b) {
    return static_cast<int>(std::ceil(std::max(a, b)));
}

QSize PanelSize::fitting(QWidget& content) {
    // Nested layouts learn of changed texts through posted requests; measure after them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const int hint = content.sizeHint().height();
    const int forWidth = content.hasHeightForWidth() ? content.heightForWidth(width) : hint;
    return {width, height(forWidth, hint)};
}

} // namespace qm
