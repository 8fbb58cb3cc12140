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

int PanelSize::widthFor(QWidget& content, int maxWidth) {
    return std::min(std::max(width, content.minimumSizeHint().width()), std::max(width, maxWidth));
}

namespace {

QSize measuredOnce(QWidget& content, int maxWidth) {
    // Nested layouts learn of changed texts through posted requests; measure after them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const int width = PanelSize::widthFor(content, maxWidth);
    const int hint = content.sizeHint().height();
    const int forWidth = content.hasHeightForWidth() ? content.heightForWidth(width) : hint;
    return {width, PanelSize::height(forWidth, hint)};
}

// Measured again until the outer layouts, which learn of a change deep inside
// (a new text, a limit set here) one level per round of requests, agree.
QSize measured(QWidget& content, int maxWidth) {
    QSize size = measuredOnce(content, maxWidth);
    for (int round = 0; round < 8; ++round) {
        const QSize again = measuredOnce(content, maxWidth);
        if (again == size)
            break;
        size = again;
    }
    return size;
}

// Whether the limit changed: setting a height asks every layout above to run again.
bool limit(QScrollArea& area, int height) {
    if (area.maximumHeight() == height)
        return false;
    area.setMaximumHeight(height);
    return true;
}

} // namespace

QSize PanelSize::fitting(QWidget& content, int maxHeight, int maxWidth) {
    auto areas = content.findChildren<QScrollArea*>();
    // The area the whole content scrolls in, where the screen is too small for
    // it, is not one of the texts that give up height.
    areas.removeIf(
        [](const QScrollArea* area) { return area->objectName() == QLatin1String(scrollName); });
    for (QScrollArea* area : areas)
        limit(*area, QWIDGETSIZE_MAX);
    QSize size = measured(content, maxWidth);
    if (size.height() <= maxHeight || areas.isEmpty())
        return size;
    // Too tall: text that scrolls gives up height first, down to a line, so
    // that every control stays whole.
    for (QScrollArea* area : areas)
        limit(*area, area->minimumSizeHint().height());
    int room = std::max(0, maxHeight - measured(content, maxWidth).height());
    for (QScrollArea* area : areas) {
        limit(*area, area->minimumSizeHint().height() + room);
        room = 0;
    }
    size = measured(content, maxWidth);
    // Settle what the limits changed now, so it does not come back as a new request.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return size;
}

} // namespace qm
