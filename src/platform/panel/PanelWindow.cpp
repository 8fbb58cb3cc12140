#include "PanelWindow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace qm {
namespace {

constexpr int gap = 4;    // between the click point and the panel
constexpr int margin = 8; // from the screen edges when no click was reported

} // namespace

PanelWindow::PanelWindow() : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The size comes from setContentSize alone.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
}

void PanelWindow::setContentView(QWidget* content) {
    if (content_)
        content_->deleteLater();
    content_ = content;
    layout()->addWidget(content);
}

void PanelWindow::setContentSize(QSize size) {
    if (isVisible())
        setGeometry(placement(size, anchor_, availableGeometry()));
    else
        resize(size);
}

void PanelWindow::showAt(std::optional<QPoint> anchor) {
    anchor_ = anchor;
    setGeometry(placement(size(), anchor_, availableGeometry()));
    show();
    raise();
    activateWindow();
}

void PanelWindow::performClose() {
    close();
}

QRect PanelWindow::availableGeometry() const {
    QScreen* screen = anchor_ ? QGuiApplication::screenAt(*anchor_) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QRect PanelWindow::placement(QSize size, std::optional<QPoint> anchor, const QRect& available) {
    const int w = size.width();
    const int h = size.height();
    int x = 0;
    int y = 0;
    if (anchor) {
        x = anchor->x() - w / 2;
        y = anchor->y() + gap;
        // An item at the bottom of the screen opens its panel upwards.
        if (y + h > available.bottom() + 1 && anchor->y() - gap - h >= available.top())
            y = anchor->y() - gap - h;
    } else {
        x = available.right() + 1 - margin - w;
        y = available.top() + margin;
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
