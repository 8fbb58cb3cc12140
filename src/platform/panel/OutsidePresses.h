#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

class QWidget;

namespace qm {

// Presses outside the open panel on X11, seen through a passive grab of the
// pointer's buttons on the root window in place of the popup's own pointer
// grab. Each press stops the pointer until the panel has seen it: one on the
// program's own windows goes on to them; a right press elsewhere goes on to
// the window under the pointer as if the panel had not been open, so a tray
// shows the item's menu at once; any other press elsewhere is kept from its
// window, as the popup's grab kept it.
class OutsidePresses final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit OutsidePresses(QWidget& panel);
    ~OutsidePresses() override;

    // Watches for the shown panel. False where it cannot: no X11 display, or
    // another program holds such a grab; the popup's grab is all there is then.
    bool start();
    void stop();
    bool isWatching() const { return watching_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // A press outside the panel; `handedOn`: the window under the pointer has it too.
    void pressed(bool handedOn);

private:
    QWidget& panel_;
    bool watching_ = false;
};

} // namespace qm
