#pragma once

#include <QWidget>
#include <optional>

namespace qm {

// The panel under the tray item: a borderless popup that closes on a click
// outside it. A click on the item while it is open lands in the popup's grab,
// so it only closes the panel.
class PanelWindow final : public QWidget {
    Q_OBJECT
public:
    PanelWindow();

    // Takes ownership of the content.
    void setContentView(QWidget* content);
    QWidget* contentView() const { return content_; }

    bool isShown() const { return isVisible(); }
    void setContentSize(QSize size);
    // Opens below the point where the item was clicked (near the top right of the
    // screen when no click was reported) and takes the keyboard.
    void showAt(std::optional<QPoint> anchor);
    void performClose();

    // Where a panel of `size` goes for a click at `anchor`, kept inside `available`.
    static QRect placement(QSize size, std::optional<QPoint> anchor, const QRect& available);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect availableGeometry() const;

    QWidget* content_ = nullptr;
    std::optional<QPoint> anchor_;
};

} // namespace qm
