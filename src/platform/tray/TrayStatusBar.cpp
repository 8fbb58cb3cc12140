#include "TrayStatusBar.h"

#include <QCursor>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace qm {
namespace {

QString plain(const AttributedTitle& title) {
    QString s;
    for (const auto& run : title)
        s += run.text;
    return s;
}

class TrayButton final : public StatusItemButton {
public:
    TrayButton() {
        QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_, [this](auto) {
            click_ = QCursor::pos();
            if (action_)
                action_();
        });
    }
    void setTitle(const QString& title) override { setAttributedTitle({TitleRun{title, {}, {}}}); }
    void setAttributedTitle(const AttributedTitle& title) override {
        title_ = plain(title);
        icon_.setToolTip(title_);
        QFont font;
        font.setPixelSize(14);
        const QFontMetrics metrics(font);
        QPixmap pixmap(std::max(22, metrics.horizontalAdvance(title_) + 4), 22);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(pixmap.rect(), Qt::AlignCenter, title_);
        painter.end();
        icon_.setIcon(QIcon(pixmap));
        icon_.show();
    }
    QString title() const override { return title_; }
    void setAction(std::function<void()> action) override { action_ = std::move(action); }
    std::optional<QPoint> clickPoint() const override { return click_; }

private:
    QSystemTrayIcon icon_;
    QString title_;
    std::function<void()> action_;
    std::optional<QPoint> click_;
};

class TrayItem final : public StatusItem {
public:
    StatusItemButton* button() override { return &button_; }

private:
    TrayButton button_;
};

} // namespace

std::unique_ptr<StatusItem> TrayStatusBar::statusItem(double) { return std::make_unique<TrayItem>(); }

} // namespace qm
