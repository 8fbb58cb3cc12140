#include "platform/panel/PanelSize.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace qm {

int PanelSize::height(double a, double b) {
    return static_cast<int>(std::ceil(std::max(a, b)));
}

namespace {

QSize measuredOnce(QWidget& content) {
    // Nested layouts learn of changed texts through posted requests; measure after them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const int hint = content.sizeHint().height();
    const int forWidth =
        content.hasHeightForWidth() ? content.heightForWidth(PanelSize::width) : hint;
    return {PanelSize::width, PanelSize::height(forWidth, hint)};
}

QSize measured(QWidget& content) {
    // A change deep inside reaches the outer layouts one level per round of requests.
    QSize size = measuredOnce(content);
    for (int round = 0; round < 8; ++round) {
        const QSize again = measuredOnce(content);
        if (again == size)
            break;
        size = again;
    }
    return size;
}

void limit(QScrollArea& area, int height) {
    // Only a change: setting a height asks every layout above to run again.
    if (area.maximumHeight() != height)
        area.setMaximumHeight(height);
}

} // namespace

QSize PanelSize::fitting(QWidget& content, int maxHeight) {
    const auto areas = content.findChildren<QScrollArea*>();
    for (QScrollArea* area : areas)
        limit(*area, QWIDGETSIZE_MAX);
    QSize size = measured(content);
    if (size.height() <= maxHeight || areas.isEmpty())
        return size;
    // Too tall: text that scrolls gives up height first, down to a line, so
    // that every control stays whole.
    for (QScrollArea* area : areas)
        limit(*area, area->minimumSizeHint().height());
    int room = std::max(0, maxHeight - measured(content).height());
    for (QScrollArea* area : areas) {
        limit(*area, area->minimumSizeHint().height() + room);
        room = 0;
    }
    size = measured(content);
    // Settle what the limits changed now, so it does not come back as a new request.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return size;
}

} // namespace qm
