#pragma once

#include <QPoint>
#include <QRect>
#include <optional>

namespace qm {

// The desktop's bars as the X11 window manager lists them: dock windows.
// A bar's window can be larger than what the work area leaves out (Plasma 6's
// floating panel keeps a margin around its body and reserves less than its
// window), so a panel kept clear of the window is clear of the bar.
struct BarWindows {
    // The dock window under `point`, in Qt's coordinates, or nothing: no X11
    // display, no window manager that lists its clients, or no bar there.
    static std::optional<QRect> at(QPoint point);
    // The same in the display's own pixels.
    static std::optional<QRect> nativeAt(QPoint point);
};

} // namespace qm
