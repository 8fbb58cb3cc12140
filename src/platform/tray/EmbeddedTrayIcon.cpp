#include "EmbeddedTrayIcon.h"

#include "BarColors.h"
#include "StatusNotifierItem.h"
#include "TrayButton.h"

#include <QCursor>
#include <QIcon>
#include <QPixmap>

namespace qm {

EmbeddedTrayIcon::EmbeddedTrayIcon(TrayButton& button, QObject* parent)
    : QObject(parent), button_(button) {
    connect(&button_, &TrayButton::titleChanged, this, &EmbeddedTrayIcon::updateToolTip);
    connect(&button_, &TrayButton::badgeChanged, this, &EmbeddedTrayIcon::updateIcon);
    connect(&theme_, &ThemeWatch::changed, this, &EmbeddedTrayIcon::updateIcon);
    connect(&icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason) { button_.click(QCursor::pos()); });
    updateIcon();
    updateToolTip();
}

void EmbeddedTrayIcon::show() {
    icon_.show();
}

void EmbeddedTrayIcon::hide() {
    icon_.hide();
}

void EmbeddedTrayIcon::updateIcon() {
    // XEmbed trays show no label.
    const TrayIcon next =
        TrayIcon::choose(button_.badge(), false, BarColors::ink(TrayHost::Kind::unknown));
    if (drawn_ == next)
        return;
    drawn_ = next;
    QIcon icon;
    for (const int size : StatusNotifierItem::iconSizes)
        icon.addPixmap(QPixmap::fromImage(next.render(size)));
    icon_.setIcon(icon);
}

void EmbeddedTrayIcon::updateToolTip() {
    icon_.setToolTip(button_.title());
}

} // namespace qm
