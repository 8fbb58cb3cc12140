#include "EmbeddedTrayIcon.h"

#include "StatusNotifierItem.h"
#include "TitleImage.h"
#include "TrayButton.h"

#include <QCursor>
#include <QIcon>
#include <QPixmap>

namespace qm {

EmbeddedTrayIcon::EmbeddedTrayIcon(TrayButton& button, QObject* parent)
    : QObject(parent), button_(button) {
    connect(&button_, &TrayButton::titleChanged, this, &EmbeddedTrayIcon::updateIcon);
    connect(&icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason) { button_.click(QCursor::pos()); });
    updateIcon();
}

void EmbeddedTrayIcon::show() {
    icon_.show();
}

void EmbeddedTrayIcon::hide() {
    icon_.hide();
}

void EmbeddedTrayIcon::updateIcon() {
    QIcon icon;
    for (const int size : StatusNotifierItem::iconSizes)
        icon.addPixmap(QPixmap::fromImage(TitleImage::render(button_.attributedTitle(), size)));
    icon_.setIcon(icon);
    icon_.setToolTip(button_.title());
}

} // namespace qm
