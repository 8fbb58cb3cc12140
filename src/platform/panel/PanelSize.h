#pragma once

#include <QSize>
#include <limits>

class QWidget;

namespace qm {

// The panel is always 280 wide; its height follows its content.
struct PanelSize {
    static constexpr int width = 280;

    // The larger of two measured heights, rounded up to a whole pixel.
    static int height(double a, double b);
    // The size for `content` at the panel width: the larger of its height for that
    // width and the height of its size hint. Above `maxHeight`, scrolling text
    // in it gives up height before anything else does.
    static QSize fitting(QWidget& content, int maxHeight = std::numeric_limits<int>::max());
};

} // namespace qm
