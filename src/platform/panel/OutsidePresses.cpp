#include "platform/panel/OutsidePresses.h"

#include "platform/panel/X11Windows.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <array>

namespace qm {
namespace {

// The left, middle and right buttons; the wheel scrolls what is under the pointer.
constexpr std::array<xcb_button_t, 3> buttons{XCB_BUTTON_INDEX_1, XCB_BUTTON_INDEX_2,
                                              XCB_BUTTON_INDEX_3};
constexpr xcb_button_t menuButton = XCB_BUTTON_INDEX_3;

bool isOwnWindow(xcb_window_t window) {
    const QWindowList windows = QGuiApplication::allWindows();
    return window != XCB_NONE && std::any_of(windows.begin(), windows.end(), [window](QWindow* w) {
               return w->handle() && w->isVisible() && w->winId() == window;
           });
}

void ungrab(xcb_connection_t* connection, xcb_window_t root) {
    for (const xcb_button_t button : buttons)
        xcb_ungrab_button(connection, button, root, XCB_MOD_MASK_ANY);
}

} // namespace

OutsidePresses::OutsidePresses(QWidget& panel) : QObject(&panel), panel_(panel) {}

OutsidePresses::~OutsidePresses() {
    stop();
}

bool OutsidePresses::start() {
    xcb_connection_t* connection = x11::connection();
    if (!connection)
        return false;
    if (watching_)
        return true;
    const xcb_window_t root = x11::rootOf(connection);
    bool grabbed = true;
    for (const xcb_button_t button : buttons) {
        const xcb_void_cookie_t cookie = xcb_grab_button_checked(
            connection, false, root, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE,
            XCB_GRAB_MODE_SYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, button, XCB_MOD_MASK_ANY);
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
            std::free(error);
            grabbed = false;
        }
    }
    if (!grabbed) {
        ungrab(connection, root);
        xcb_flush(connection);
        return false;
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
    watching_ = true;
    return true;
}

void OutsidePresses::stop() {
    if (!watching_)
        return;
    watching_ = false;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    if (xcb_connection_t* connection = x11::connection()) {
        ungrab(connection, x11::rootOf(connection));
        // A press not seen yet would keep the pointer stopped: it goes on as if never held.
        xcb_allow_events(connection, XCB_ALLOW_REPLAY_POINTER, XCB_CURRENT_TIME);
        xcb_flush(connection);
    }
}

bool OutsidePresses::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & 0x7f;
    if (type != XCB_BUTTON_PRESS && type != XCB_BUTTON_RELEASE)
        return false;
    const auto* press = static_cast<const xcb_button_press_event_t*>(message);
    xcb_connection_t* connection = x11::connection();
    if (!connection || press->event != x11::rootOf(connection))
        return false;
    // The release of a press kept from its window ends the grab by itself.
    if (type == XCB_BUTTON_RELEASE)
        return true;
    // The panel's own windows (its date field's menu, say) take their presses
    // as under the popup's grab.
    if (isOwnWindow(press->child)) {
        xcb_allow_events(connection, XCB_ALLOW_REPLAY_POINTER, press->time);
        xcb_flush(connection);
        return true;
    }
    if (press->detail == menuButton) {
        // Whatever the press opens takes the keyboard as it shows: let go of it first.
        if (QWindow* window = panel_.windowHandle())
            window->setKeyboardGrabEnabled(false);
        stop();
        emit pressed(true);
        return true;
    }
    xcb_allow_events(connection, XCB_ALLOW_ASYNC_POINTER, press->time);
    xcb_flush(connection);
    emit pressed(false);
    return true;
}

} // namespace qm
