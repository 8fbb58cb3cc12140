#pragma once

#include <QSize>
#include <limits>

class QWidget;

namespace qm {

// The panel is 280 wide, or wider where its content needs more room for every
// text to show whole (a larger font, a longer language); its height follows
// its content.
struct PanelSize {
    static constexpr int width = 280;
    // The object name of a scroll area the whole content scrolls in where the
    // screen is too small for it.
    static constexpr const char* scrollName = "qm_panel_scroll";

    // The larger of two measured heights, rounded up to a whole pixel.
    static int height(double a, double b);
    // The width for `content`: the least width, or what its layout needs at the
    // least, up to `maxWidth`.
    static int widthFor(QWidget& content, int maxWidth = std::numeric_limits<int>::max());
    // The size for `content` at that width: the larger of its height for that
    // width and the height of its size hint. Above `maxHeight`, scrolling text
    // in it gives up height before anything else does.
    static QSize fitting(QWidget& content, int maxHeight = std::numeric_limits<int>::max(),
                         int maxWidth = std::numeric_limits<int>::max());
};

} // namespace qm
