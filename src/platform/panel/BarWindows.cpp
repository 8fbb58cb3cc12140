#include "platform/panel/BarWindows.h"

#include "platform/panel/X11Windows.h"

#include <QGuiApplication>

namespace qm {
namespace {

bool isDock(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t typeAtom,
            xcb_atom_t dock) {
    const auto types = x11::property(connection, window, typeAtom, XCB_ATOM_ATOM, 16);
    if (!types)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(types.get()));
    const int count = xcb_get_property_value_length(types.get()) / 4;
    // The first type the window names is the one it asks for.
    return count > 0 && atoms[0] == dock;
}

} // namespace

std::optional<QRect> BarWindows::at(QPoint point) {
    if (!QGuiApplication::screenAt(point))
        return std::nullopt;
    const std::optional<QRect> bar = nativeAt(x11::toNative(point));
    return bar ? std::optional(x11::toQt(*bar)) : std::nullopt;
}

std::optional<QRect> BarWindows::nativeAt(QPoint point) {
    xcb_connection_t* connection = x11::connection();
    if (!connection)
        return std::nullopt;
    const xcb_window_t root = x11::rootOf(connection);
    const xcb_atom_t typeAtom = x11::atom(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t dock = x11::atom(connection, "_NET_WM_WINDOW_TYPE_DOCK");
    const auto windows = x11::managedWindows(connection, root);
    if (!windows || typeAtom == XCB_ATOM_NONE || dock == XCB_ATOM_NONE)
        return std::nullopt;
    // Bottom to top: the last bar that holds the point is the one on top.
    std::optional<QRect> found;
    for (const xcb_window_t window : *windows) {
        if (!isDock(connection, window, typeAtom, dock))
            continue;
        if (const auto rect = x11::rootGeometry(connection, window, root);
            rect && rect->contains(point))
            found = rect;
    }
    return found;
}

} // namespace qm
