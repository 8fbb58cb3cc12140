/*
 * Asks the X server about windows through Qt's own xcb connection and turns the answers into Qt's
 * coordinates. The callers fetch the connection first and pass it on; it must not be null in the
 * functions that take it. Each query sends a request and waits for its reply, which Reply frees,
 * and a failed one yields an empty or null result. The search for this program's other windows
 * builds on the rest: it lists windows, filters them by class and state, then measures their
 * frames.
 */
#include "platform/panel/X11Windows.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>
#include <cstring>

namespace qm::x11 {

xcb_connection_t* connection() {
    // Null before the application object exists and on platforms other than xcb. Qt owns the
    // connection, so callers must not close it.
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootOf(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    // With only-if-exists set, a name nobody has interned yet gives XCB_ATOM_NONE instead of
    // creating an atom.
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, true, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

Reply<xcb_get_property_reply_t> property(xcb_connection_t* connection, xcb_window_t window,
                                         xcb_atom_t name, xcb_atom_t type, uint32_t longest,
                                         uint8_t format) {
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, false, window, name, type, 0, longest), nullptr));
    // A missing property still gets a reply, with type none and format 0, so this check drops it
    // too. Callers can then cast the value without looking at its type again.
    if (reply && (reply->format != format || reply->type != type))
        reply.reset();
    return reply;
}

std::optional<QRect> rootGeometry(xcb_connection_t* connection, xcb_window_t window,
                                  xcb_window_t root) {
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    // A window manager may put the window inside a frame window, and its geometry is then relative
    // to that parent. Translating its corner 0,0 gives the place on the root.
    const Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr));
    if (!geometry || !origin)
        return std::nullopt;
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

std::optional<QList<xcb_window_t>> managedWindows(xcb_connection_t* connection, xcb_window_t root) {
    const xcb_atom_t clients = atom(connection, "_NET_CLIENT_LIST_STACKING");
    if (clients == XCB_ATOM_NONE)
        return std::nullopt;
    const auto list = property(connection, root, clients, XCB_ATOM_WINDOW, 4096);
    if (!list)
        return std::nullopt;
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
    QList<xcb_window_t> windows;
    // The length is in bytes and each window id takes four of them.
    for (int i = 0, count = xcb_get_property_value_length(list.get()) / 4; i < count; ++i)
        windows.append(ids[i]);
    return windows;
}

QList<xcb_window_t> topLevelWindows(xcb_connection_t* connection, xcb_window_t root) {
    QList<xcb_window_t> windows;
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
    if (!tree)
        return windows;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0, count = xcb_query_tree_children_length(tree.get()); i < count; ++i)
        windows.append(children[i]);
    return windows;
}

namespace {

// The raw value holds the instance name and the class name, each ended by a null byte, so
// comparing two values compares both names.
QByteArray windowClass(xcb_connection_t* connection, xcb_window_t window) {
    const auto reply = property(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256, 8);
    if (!reply)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

// Override-redirect windows, such as menus and tooltips, bypass the window manager and don't
// count.
bool isShown(xcb_connection_t* connection, xcb_window_t window) {
    const Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
           !attributes->override_redirect;
}

QMargins frameExtents(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name) {
    const auto reply = property(connection, window, name, XCB_ATOM_CARDINAL, 4);
    // Four 32-bit values make 16 bytes; any other length counts as no frame.
    if (!reply || xcb_get_property_value_length(reply.get()) != 16)
        return {};
    const auto* sides = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // Left, right, top, bottom.
    return QMargins(int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3]));
}

} // namespace

QList<Frame> framesOfItsClass(xcb_connection_t* connection, xcb_window_t own) {
    QList<Frame> frames;
    const QByteArray ownClass = windowClass(connection, own);
    if (ownClass.isEmpty())
        return frames;
    const xcb_window_t root = rootOf(connection);
    const xcb_atom_t extentsAtom = atom(connection, "_NET_FRAME_EXTENTS");
    // Only a missing list falls back to the root's children; a list that is present but empty
    // stays empty.
    const QList<xcb_window_t> windows =
        managedWindows(connection, root).value_or(topLevelWindows(connection, root));
    for (const xcb_window_t window : windows) {
        if (window == own || windowClass(connection, window) != ownClass ||
            !isShown(connection, window))
            continue;
        // A window can vanish after it was listed; its geometry then fails and it is skipped.
        const std::optional<QRect> rect = rootGeometry(connection, window, root);
        if (!rect)
            continue;
        const QMargins extents = extentsAtom == XCB_ATOM_NONE
                                     ? QMargins()
                                     : frameExtents(connection, window, extentsAtom);
        // Frame and window are converted separately and then subtracted, so the margins match the
        // rounded rectangles. At scale 2 on a screen at 0,0, a 400x300 window at 100,100 with 48
        // pixels on top and 4 on the other sides becomes 200x150 at 50,50 in a 204x176 frame at
        // 48,26: margins 24 and 2.
        const QRect frame = toQt(rect->marginsAdded(extents));
        // The extents in Qt's coordinates: what the frame adds to the window's own rectangle.
        const QRect inner = toQt(*rect);
        frames.append(
            {frame, QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                             frame.right() - inner.right(), frame.bottom() - inner.bottom())});
    }
    return frames;
}

QRect toQt(const QRect& native) {
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QPoint origin = screen->geometry().topLeft();
        const qreal scale = screen->devicePixelRatio();
        // The origin is used unscaled while the size is scaled up to display pixels. The
        // rectangle's centre picks the screen, so one that straddles two screens takes the scale
        // of the one holding its centre.
        if (!QRect(origin, screen->geometry().size() * scale).contains(native.center()))
            continue;
        // For a screen at 1920,0 with scale 2, the native point 2120,100 becomes 2020,50.
        // Fractions are then rounded outwards, so the result covers the whole native rectangle.
        const QPointF topLeft = QPointF(native.topLeft() - origin) / scale + origin;
        return QRectF(topLeft, QSizeF(native.size()) / scale).toAlignedRect();
    }
    return native;
}

QPoint toNative(QPoint point) {
    // A point on no screen has no scale to apply and comes back unchanged.
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        return point;
    const QPoint origin = screen->geometry().topLeft();
    return origin + (point - origin) * screen->devicePixelRatio();
}

} // namespace qm::x11
