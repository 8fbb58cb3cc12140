#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <cstdlib>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

class QWidget;

namespace qm::x11 {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// Qt's own connection to the X server; null off X11.
xcb_connection_t* connection();
xcb_window_t rootOf(xcb_connection_t* connection);
xcb_atom_t atom(xcb_connection_t* connection, const char* name);
// The property's value if it has `type` and `format` bits an item, at most `longest` items.
Reply<xcb_get_property_reply_t> property(xcb_connection_t* connection, xcb_window_t window,
                                         xcb_atom_t name, xcb_atom_t type, uint32_t longest,
                                         uint8_t format = 32);
// The window's rectangle on the root window, in the display's pixels.
std::optional<QRect> rootGeometry(xcb_connection_t* connection, xcb_window_t window,
                                  xcb_window_t root);
// The windows the window manager manages, bottom to top; nothing where no
// window manager lists them.
std::optional<QList<xcb_window_t>> managedWindows(xcb_connection_t* connection, xcb_window_t root);
// The root's children, bottom to top.
QList<xcb_window_t> topLevelWindows(xcb_connection_t* connection, xcb_window_t root);
// Where the window manager shows a window: its frame, in Qt's coordinates,
// and how far the frame reaches past the window's own rectangle.
struct Frame {
    QRect rect;
    QMargins extents;
};
// The frames of the shown, managed windows of the same class (WM_CLASS) as
// `own`, but for `own`: this program's other windows, those of its other
// processes included.
QList<Frame> framesOfItsClass(xcb_connection_t* connection, xcb_window_t own);

// A rectangle in the display's pixels in Qt's coordinates: the display's
// divided by the screen's scale, around the screen's origin; and back.
QRect toQt(const QRect& native);
QPoint toNative(QPoint point);

} // namespace qm::x11
