#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <optional>

class QLabel;
class QScreen;

namespace qm {

class KWinBars;
class OutsidePresses;

// The panel under the tray item, in the form the display lets it take:
// - popup (X11): a borderless popup opened at the item; a click outside closes
//   it, and a click on the item while it is open only closes it. A right click
//   outside goes on to where it landed too: the tray opens the item's menu.
// - anchored (Xwayland): the compositor keeps its input from X11 grabs, so a
//   borderless window the compositor manages, placed at the item, that takes
//   the focus and closes when it loses it.
// - floating (native Wayland): a client cannot choose where a window goes, so
//   a small window of fixed size that the compositor floats and centres,
//   closed when it loses the focus.
class PanelWindow final : public QWidget {
    Q_OBJECT
public:
    enum class Kind { popup, anchored, floating };

    // The kind that suits the running platform.
    PanelWindow();
    explicit PanelWindow(Kind kind);

    // `waylandSession`: the desktop is a Wayland compositor (an xcb platform then runs on
    // Xwayland).
    static Kind kindForPlatform(const QString& platformName, bool waylandSession);

    Kind kind() const { return kind_; }

    // Takes ownership of the content.
    void setContentView(QWidget* content);
    QWidget* contentView() const { return content_; }

    // At most the screen's height. While open, the panel also follows every
    // change of its content's size by itself.
    void setContentSize(QSize size);
    // Sizes the panel to its content, within the screen.
    void fitContent();
    // Opens next to the point where the item was clicked, centred on the screen
    // when no point is known, and takes the keyboard, its first control focused.
    void showAt(std::optional<QPoint> anchor);
    // Opens as an ordinary window of the application, with a frame, centred on
    // the screen or where it hides none of the program's other windows (other
    // counters'), for a desktop where no tray shows the item. It stays a window
    // until it is closed (Escape closes it as its close button does); an open
    // one is raised.
    void showAsWindow();
    bool isShownAsWindow() const { return windowed_ && isVisible(); }
    // A line above the content, for the window (none when empty).
    void setNote(const QString& text);
    // Closes the panel on purpose (the program or the user asked for it). A
    // plain QWidget::close(), as Qt's own are (a click outside the popup, the
    // window manager), counts as the user turning elsewhere.
    bool dismiss();
    // Closes the panel because the user clicked the item, as a click elsewhere
    // would: the click's own Activate, if the host also sends one, must not
    // open it again.
    void closeForItemClick();
    // For a panel opened from the item's menu, which the host drew next to the
    // item: the pointer's place on the bar's edge of the work area. Only where
    // the display tells it reliably (X11; Xwayland knows the pointer only while
    // it is over an X window).
    std::optional<QPoint> pointerAnchor() const;
    static QPoint edgeAnchor(QPoint pointer, const QRect& available);
    // The first control Tab reaches inside `root`, if any.
    static QWidget* firstControl(QWidget& root);

    // True for a moment after the panel closed because the user turned to
    // something else: the click that did it may be on the item itself, and
    // must not open the panel again.
    bool justClosedByOutsideClick() const;

    // Where a panel of `size` goes for a click at `anchor`, kept inside `available`
    // and clear of `bar`, the bar that was clicked where it is known.
    static QRect placement(QSize size, std::optional<QPoint> anchor, const QRect& available,
                           std::optional<QRect> bar = std::nullopt);

    // The work area in the screen's own pixels, from what the display says in
    // device pixels: Qt's, under a scale factor, keeps the area's offset in
    // device pixels on some releases (a 25 px bar at scale 2 leaves the area
    // 12 px too low, reaching past the screen). Whole pixels inside the area.
    static QRect workArea(const QRect& screen, const QRect& deviceScreen, const QRect& deviceArea);
    static QRect workArea(const QScreen& screen);

    // Where a window whose frame is `size` opens in `available`: in the middle,
    // or the free place nearest it that overlaps none of `others`; where there is
    // none, cascaded so that each of their title bars still shows.
    static QRect windowPlacement(QSize size, const QRect& available, const QList<QRect>& others);

signals:
    // The window of showAsWindow() was closed, by the user or the program.
    void windowClosed();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect availableGeometry() const;
    // The bar that holds the click: an X11 dock window, or one of KWin's on Wayland.
    std::optional<QRect> barAt(std::optional<QPoint> anchor) const;
    // A bar learnt after the panel opened moves it clear.
    void followBar();
    void grabInput();
    // Back to the panel's own kind of window after being one of the application's.
    void leaveWindowMode();
    // Where the window opens, clear of the program's other windows on the display.
    QRect windowGeometry();
    void focusFirstControl();

    Kind kind_;
    QWidget* content_ = nullptr;
    QLabel* note_ = nullptr;
    bool windowed_ = false;
    std::optional<QPoint> anchor_;
    std::optional<QRect> bar_;
    KWinBars* kwinBars_ = nullptr;
    OutsidePresses* presses_ = nullptr;
    QElapsedTimer closedFromOutside_;
    bool closing_ = false;
    bool fitting_ = false;
    int grabTries_ = 0;
};

} // namespace qm
