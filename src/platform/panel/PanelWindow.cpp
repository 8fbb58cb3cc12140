#include "platform/panel/PanelWindow.h"

#include "platform/panel/BarWindows.h"
#include "platform/panel/KWinBars.h"
#include "platform/panel/OutsidePresses.h"
#include "platform/panel/PanelAccessibility.h"
#include "platform/panel/PanelSize.h"
#include "platform/panel/X11Windows.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <qpa/qplatformscreen.h>

namespace qm {
namespace {

constexpr int gap = 4; // between the click point and the panel
// How long a close caused by a click elsewhere still swallows a click on the item.
constexpr qint64 outsideClickWindowMs = 500;
constexpr int grabRetryMs = 50;
constexpr int maxGrabTries = 40;
// Between two windows of the program set side by side.
constexpr int windowGap = 8;
// How far each window of the program that found no free place opens from the
// one before: a title bar's height, so each title still shows.
constexpr int cascadeStep = 32;

Qt::WindowFlags flagsFor(PanelWindow::Kind kind) {
    switch (kind) {
    case PanelWindow::Kind::popup:
        return Qt::Popup | Qt::FramelessWindowHint;
    case PanelWindow::Kind::anchored:
        return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    case PanelWindow::Kind::floating:
        break;
    }
    return Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
}

bool isWaylandSession() {
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
           qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

} // namespace

PanelWindow::PanelWindow()
    : PanelWindow(kindForPlatform(QGuiApplication::platformName(), isWaylandSession())) {}

PanelWindow::PanelWindow(Kind kind) : QWidget(nullptr, flagsFor(kind)), kind_(kind) {
    installPanelAccessibility();
    setWindowTitle(QStringLiteral("Quillmark"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The size comes from setContentSize alone.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    if (kind_ == Kind::popup && QGuiApplication::platformName() == QLatin1String("xcb")) {
        presses_ = new OutsidePresses(*this);
        // The user turned elsewhere, as when the popup's grab closes it. A right
        // press goes on to open a menu, and no click of the item comes of it:
        // the next click on the item is the user's own and must open the panel.
        connect(presses_, &OutsidePresses::pressed, this, [this](bool menu) {
            if (menu)
                dismiss();
            else
                QWidget::close();
        });
    }
    if (kind_ == Kind::anchored && QGuiApplication::platformName() == QLatin1String("xcb")) {
        // The bars of a Wayland desktop are no X windows: ask KWin, before the first click.
        kwinBars_ = new KWinBars(this);
        connect(kwinBars_, &KWinBars::changed, this, &PanelWindow::followBar);
        kwinBars_->refresh();
    }
}

PanelWindow::Kind PanelWindow::kindForPlatform(const QString& platformName, bool waylandSession) {
    if (platformName.startsWith(QLatin1String("wayland")))
        return Kind::floating;
    if (waylandSession && platformName == QLatin1String("xcb"))
        return Kind::anchored;
    return Kind::popup;
}

void PanelWindow::setContentView(QWidget* content) {
    if (content_)
        content_->deleteLater();
    content_ = content;
    layout()->addWidget(content);
}

void PanelWindow::setNote(const QString& text) {
    if (!note_) {
        if (text.isEmpty())
            return;
        note_ = new QLabel(this);
        note_->setWordWrap(true);
        note_->setContentsMargins(16, 12, 16, 0);
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, note_);
    }
    note_->setText(text);
    note_->setVisible(!text.isEmpty());
    if (isVisible())
        fitContent();
}

void PanelWindow::fitContent() {
    if (!content_ || fitting_)
        return;
    fitting_ = true;
    const QRect available = availableGeometry();
    int room = available.height();
    if (note_ && !note_->isHidden())
        room -= note_->heightForWidth(PanelSize::widthFor(*content_, available.width()));
    setContentSize(PanelSize::fitting(*content_, room, available.width()));
    fitting_ = false;
}

void PanelWindow::setContentSize(QSize size) {
    if (note_ && !note_->isHidden())
        size.rheight() += note_->heightForWidth(size.width());
    // Never taller than the screen, whatever the content asks for.
    size.setHeight(std::min(size.height(), availableGeometry().height()));
    if (kind_ == Kind::floating || windowed_) {
        // A fixed size is what makes tiling compositors float the window; a
        // window of the application keeps it too, so nothing offers to
        // maximize it, and stays where the user moved it.
        setFixedSize(size);
        return;
    }
    if (isVisible())
        setGeometry(placement(size, anchor_, availableGeometry(), bar_));
    else
        resize(size);
}

void PanelWindow::showAt(std::optional<QPoint> anchor) {
    if (windowed_) {
        if (isVisible())
            dismiss();
        leaveWindowMode();
    }
    anchor_ = anchor;
    closedFromOutside_.invalidate();
    bar_ = barAt(anchor_);
    if (kwinBars_)
        kwinBars_->refresh(); // a bar may have moved since the last question
    if (kind_ != Kind::floating)
        setGeometry(placement(size(), anchor_, availableGeometry(), bar_));
    show();
    raise();
    activateWindow();
    if (kind_ == Kind::popup && QGuiApplication::platformName() == QLatin1String("xcb")) {
        grabTries_ = 0;
        grabInput();
    }
    focusFirstControl();
}

void PanelWindow::focusFirstControl() {
    // Every opening starts at the top, with the focus mark showing, as after a Tab.
    if (QWidget* first = firstControl(*this))
        first->setFocus(Qt::TabFocusReason);
}

QWidget* PanelWindow::firstControl(QWidget& root) {
    for (QWidget* w = root.nextInFocusChain(); w && w != &root; w = w->nextInFocusChain())
        if (root.isAncestorOf(w) && w->isVisibleTo(&root) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus))
            return w;
    return nullptr;
}

void PanelWindow::showAsWindow() {
    if (!windowed_) {
        if (isVisible())
            dismiss();
        windowed_ = true;
        // A frame, a title and the application's icon: the desktop lists it
        // in its dock and task switcher.
        setWindowFlags(Qt::Window);
        setFixedSize(size());
    }
    if (!isVisible()) {
        anchor_.reset();
        bar_.reset();
        closedFromOutside_.invalidate();
        setGeometry(windowGeometry());
    }
    show();
    raise();
    activateWindow();
    focusFirstControl();
}

QRect PanelWindow::windowGeometry() {
    QList<QRect> others;
    QMargins frame;
    if (xcb_connection_t* connection = x11::connection())
        for (const x11::Frame& other : x11::framesOfItsClass(connection, xcb_window_t(winId()))) {
            others.append(other.rect);
            // The window manager frames this window as it framed the others.
            frame = other.extents;
        }
    const QRect placed = windowPlacement(size().grownBy(frame), availableGeometry(), others);
    return {placed.topLeft() + QPoint(frame.left(), frame.top()), size()};
}

QRect PanelWindow::windowPlacement(QSize size, const QRect& available, const QList<QRect>& others) {
    const auto isFree = [&others](const QRect& place) {
        return std::none_of(others.begin(), others.end(),
                            [&place](const QRect& other) { return other.intersects(place); });
    };
    const QRect middle = placement(size, std::nullopt, available);
    if (isFree(middle))
        return middle;
    // The free place nearest the middle lies against the edge of another
    // window or of the screen, on each axis.
    const int w = size.width();
    const int h = size.height();
    QList<int> xs{middle.x(), available.left(), available.right() + 1 - w};
    QList<int> ys{middle.y(), available.top(), available.bottom() + 1 - h};
    for (const QRect& other : others) {
        // Right of and below another before left of and above it, as text runs.
        xs << other.left() << other.right() + 1 + windowGap << other.left() - windowGap - w;
        ys << other.top() << other.bottom() + 1 + windowGap << other.top() - windowGap - h;
    }
    std::optional<QRect> nearest;
    for (const int x : xs)
        for (const int y : ys) {
            // Kept on the screen, its top left corner first.
            const QRect place(std::max(available.left(), std::min(x, available.right() + 1 - w)),
                              std::max(available.top(), std::min(y, available.bottom() + 1 - h)), w,
                              h);
            if (!isFree(place))
                continue;
            const int distance = (place.center() - middle.center()).manhattanLength();
            if (!nearest || distance < (nearest->center() - middle.center()).manhattanLength())
                nearest = place;
        }
    if (nearest)
        return *nearest;
    // No room to spare: a title bar down and right of each that sits where this one would.
    QRect place = middle;
    for (qsizetype tries = 0; tries <= others.size(); ++tries) {
        const bool taken = std::any_of(others.begin(), others.end(), [&place](const QRect& other) {
            const QPoint offset = other.topLeft() - place.topLeft();
            return std::abs(offset.x()) < cascadeStep && std::abs(offset.y()) < cascadeStep;
        });
        if (!taken)
            break;
        place.translate(cascadeStep, cascadeStep);
        if (!available.contains(place))
            place.moveTopLeft(available.topLeft());
    }
    return place;
}

void PanelWindow::leaveWindowMode() {
    windowed_ = false;
    setWindowFlags(flagsFor(kind_));
    if (kind_ != Kind::floating) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

std::optional<QRect> PanelWindow::barAt(std::optional<QPoint> anchor) const {
    if (!anchor || kind_ == Kind::floating)
        return std::nullopt;
    if (auto bar = BarWindows::at(*anchor))
        return bar;
    return kwinBars_ ? kwinBars_->at(*anchor) : std::nullopt;
}

void PanelWindow::followBar() {
    const std::optional<QRect> bar = barAt(anchor_);
    if (bar == bar_)
        return;
    bar_ = bar;
    if (isVisible())
        setGeometry(placement(size(), anchor_, availableGeometry(), bar_));
}

void PanelWindow::grabInput() {
    // A host's own menu may still hold the pointer and keyboard when it asks
    // for the panel; without the grab, keys and clicks outside never reach it.
    QWindow* window = windowHandle();
    if (!window || !isVisible())
        return;
    bool grabbed = window->setKeyboardGrabEnabled(true);
    // Presses outside are watched without holding the pointer, so that a right
    // press on the tray still opens the item's menu; the popup's own pointer
    // grab would keep it from the tray.
    if (presses_ && presses_->start())
        window->setMouseGrabEnabled(false);
    else
        grabbed = grabbed && window->setMouseGrabEnabled(true);
    if (!grabbed && ++grabTries_ < maxGrabTries)
        QTimer::singleShot(grabRetryMs, this, &PanelWindow::grabInput);
}

bool PanelWindow::dismiss() {
    closing_ = true;
    const bool closed = QWidget::close();
    closing_ = false;
    return closed;
}

void PanelWindow::closeForItemClick() {
    if (!isVisible())
        return;
    dismiss();
    closedFromOutside_.start();
}

std::optional<QPoint> PanelWindow::pointerAnchor() const {
    if (kind_ != Kind::popup || QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    const QPoint pointer = QCursor::pos();
    const QScreen* screen = QGuiApplication::screenAt(pointer);
    if (!screen)
        return std::nullopt;
    return edgeAnchor(pointer, workArea(*screen));
}

QPoint PanelWindow::edgeAnchor(QPoint pointer, const QRect& available) {
    // The bar is at the edge of the work area nearer the pointer.
    if (pointer.y() < available.center().y())
        return {pointer.x(), available.top() - gap};
    return {pointer.x(), available.bottom() + 1 + gap};
}

bool PanelWindow::justClosedByOutsideClick() const {
    return closedFromOutside_.isValid() && !closedFromOutside_.hasExpired(outsideClickWindowMs);
}

bool PanelWindow::event(QEvent* event) {
    if (event->type() == QEvent::Hide && presses_)
        presses_->stop();
    // Another window took the focus: under Xwayland and on Wayland the popup's
    // grab never sees clicks on other clients.
    if (event->type() == QEvent::WindowDeactivate && isVisible() && !windowed_)
        QWidget::close();
    const bool handled = QWidget::event(event);
    // The content's size changed (a row came or went): follow it at once while open.
    if (event->type() == QEvent::LayoutRequest && isVisible())
        fitContent();
    return handled;
}

void PanelWindow::closeEvent(QCloseEvent* event) {
    // Closed because the user turned elsewhere: the click that did it may be
    // on the item and reach the host too, on a busy machine even past the
    // popup's grab. That click must not open the panel again.
    if (!closing_ && !windowed_)
        closedFromOutside_.start();
    QWidget::closeEvent(event);
    if (windowed_ && event->isAccepted())
        emit windowClosed();
}

void PanelWindow::keyPressEvent(QKeyEvent* event) {
    // As the window's close button does, for a window of the application.
    if (event->matches(QKeySequence::Cancel)) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

QRect PanelWindow::availableGeometry() const {
    QScreen* screen = anchor_ ? QGuiApplication::screenAt(*anchor_) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? workArea(*screen) : QRect(0, 0, 1024, 768);
}

QRect PanelWindow::workArea(const QScreen& screen) {
    const QPlatformScreen* device = screen.handle();
    if (!device)
        return screen.availableGeometry();
    return workArea(screen.geometry(), device->geometry(), device->availableGeometry());
}

QRect PanelWindow::workArea(const QRect& screen, const QRect& deviceScreen,
                            const QRect& deviceArea) {
    if (screen.isEmpty() || deviceScreen.isEmpty())
        return screen;
    const QRect area = deviceArea.intersected(deviceScreen);
    if (area.isEmpty())
        return screen;
    const double sx = double(deviceScreen.width()) / screen.width();
    const double sy = double(deviceScreen.height()) / screen.height();
    // Edges rounded inwards, so that nothing placed inside reaches a bar.
    const int left = int(std::ceil((area.left() - deviceScreen.left()) / sx - 1e-9));
    const int top = int(std::ceil((area.top() - deviceScreen.top()) / sy - 1e-9));
    const int right = int(std::floor((area.right() + 1 - deviceScreen.left()) / sx + 1e-9));
    const int bottom = int(std::floor((area.bottom() + 1 - deviceScreen.top()) / sy + 1e-9));
    return QRect(screen.left() + left, screen.top() + top, right - left, bottom - top)
        .intersected(screen);
}

QRect PanelWindow::placement(QSize size, std::optional<QPoint> anchor, const QRect& available,
                             std::optional<QRect> bar) {
    const int w = size.width();
    const int h = size.height();
    int x = 0;
    int y = 0;
    if (anchor && bar && bar->contains(*anchor)) {
        // Beside the whole bar, on its side towards the middle of the screen:
        // a bar may reach into the work area (a floating one keeps a margin).
        const QPoint middle = available.center();
        x = anchor->x() - w / 2;
        y = anchor->y() - h / 2;
        if (bar->width() >= bar->height())
            y = bar->center().y() > middle.y() ? bar->top() - gap - h : bar->bottom() + 1 + gap;
        else
            x = bar->center().x() > middle.x() ? bar->left() - gap - w : bar->right() + 1 + gap;
    } else if (anchor) {
        x = anchor->x() - w / 2;
        y = anchor->y() + gap;
        // An item at the bottom of the screen opens its panel upwards.
        if (y + h > available.bottom() + 1 && anchor->y() - gap - h >= available.top())
            y = anchor->y() - gap - h;
    } else {
        // Nothing tells where the item is: the middle of the screen is never far from it.
        x = available.left() + (available.width() - w) / 2;
        y = available.top() + (available.height() - h) / 2;
    }
    x = std::max(available.left(), std::min(x, available.right() + 1 - w));
    y = std::max(available.top(), std::min(y, available.bottom() + 1 - h));
    return {x, y, w, h};
}

void PanelWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace qm
