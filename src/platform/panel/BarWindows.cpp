/*
 * Finds the dock window under a point by asking the X server directly through Qt's own xcb
 * connection. at() converts the point to display pixels, lets nativeAt() search the window
 * manager's client list, and converts the rectangle found back to Qt's coordinates. Each query
 * waits for its reply, and a missing or unsuitable reply means no bar rather than an error.
 */
#include "platform/panel/BarWindows.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace qm {
namespace {

// xcb hands out replies allocated with malloc, and the caller must release them with free().
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, true, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The 32-bit items of a window's property, at most `longest` of them.
Reply<xcb_get_property_reply_t> property(xcb_connection_t* connection, xcb_window_t window,
                                         xcb_atom_t name, xcb_atom_t type, uint32_t longest) {
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, false, window, name, type, 0, longest), nullptr));
    // An absent property also comes back as a reply, with format 0 and no type. Dropping it here
    // lets callers read the value as 32-bit items without further checks.
    if (reply && (reply->format != 32 || reply->type != type))
        reply.reset();
    return reply;
}

bool isDock(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t typeAtom,
            xcb_atom_t dock) {
    const auto types = property(connection, window, typeAtom, XCB_ATOM_ATOM, 16);
    if (!types)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(types.get()));
    // The length is in bytes, and each atom takes four.
    const int count = xcb_get_property_value_length(types.get()) / 4;
    // The first type the window names is the one it asks for.
    return count > 0 && atoms[0] == dock;
}

std::optional<QRect> rootGeometry(xcb_connection_t* connection, xcb_window_t window,
                                  xcb_window_t root) {
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    // A window's own geometry is relative to its parent, which may be a window manager's frame, so
    // the position is taken by translating the window's corner to the root.
    const Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr));
    // A listed window can be gone by the time it is asked about.
    if (!geometry || !origin)
        return std::nullopt;
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

} // namespace

std::optional<QRect> BarWindows::at(QPoint point) {
    // Qt's coordinates are the display's divided by the screen's scale, around the screen's origin.
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        return std::nullopt;
    const QPoint origin = screen->geometry().topLeft();
    const qreal scale = screen->devicePixelRatio();
    // With an origin of (1920, 0) and scale 2, the point (2020, 50) lies (100, 50) inside the
    // screen and becomes (2120, 100).
    const std::optional<QRect> bar = nativeAt(origin + (point - origin) * scale);
    if (!bar)
        return std::nullopt;
    const QPointF topLeft = QPointF(bar->topLeft() - origin) / scale + origin;
    // Rounds outwards, so that at a fractional scale the result still covers the whole bar.
    return QRectF(topLeft, QSizeF(bar->size()) / scale).toAlignedRect();
}

std::optional<QRect> BarWindows::nativeAt(QPoint point) {
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    const xcb_atom_t clients = atom(connection, "_NET_CLIENT_LIST_STACKING");
    const xcb_atom_t typeAtom = atom(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t dock = atom(connection, "_NET_WM_WINDOW_TYPE_DOCK");
    // Without these atoms no window can have been listed or marked as a dock, so the search ends
    // early.
    if (clients == XCB_ATOM_NONE || typeAtom == XCB_ATOM_NONE || dock == XCB_ATOM_NONE)
        return std::nullopt;
    // At most 4096 windows are read, counted from the bottom of the stack.
    const auto list = property(connection, root, clients, XCB_ATOM_WINDOW, 4096);
    if (!list)
        return std::nullopt;
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
    // Bottom to top: the last bar that holds the point is the one on top.
    std::optional<QRect> found;
    for (int i = 0, count = xcb_get_property_value_length(list.get()) / 4; i < count; ++i) {
        if (!isDock(connection, windows[i], typeAtom, dock))
            continue;
        if (const auto rect = rootGeometry(connection, windows[i], root);
            rect && rect->contains(point))
            found = rect;
    }
    return found;
}

} // namespace qm
