#include "StatusNotifierItem.h"

#include "TitleImage.h"
#include "TrayButton.h"

namespace qm {

StatusNotifierItem::StatusNotifierItem(TrayButton& button, QDBusObjectPath menu, QObject* parent)
    : QObject(parent), button_(button), menu_(std::move(menu)) {
    connect(&button_, &TrayButton::titleChanged, this, &StatusNotifierItem::titleChanged);
}

QString StatusNotifierItem::title() const {
    return button_.title();
}

SniPixmapList StatusNotifierItem::iconPixmap() const {
    if (!icons_) {
        icons_.emplace();
        for (const int size : iconSizes)
            icons_->append(
                TitleImage::toSniPixmap(TitleImage::render(button_.attributedTitle(), size)));
    }
    return *icons_;
}

SniToolTip StatusNotifierItem::toolTip() const {
    return SniToolTip{{}, {}, button_.title(), {}};
}

void StatusNotifierItem::Activate(int x, int y) {
    button_.click({x, y});
}

void StatusNotifierItem::SecondaryActivate(int x, int y) {
    button_.click({x, y});
}

void StatusNotifierItem::ContextMenu(int x, int y) {
    button_.click({x, y});
}

void StatusNotifierItem::Scroll(int, const QString&) {}

void StatusNotifierItem::titleChanged() {
    icons_.reset();
    const QString label = button_.title();
    emit NewTitle();
    emit NewIcon();
    emit NewToolTip();
    emit XAyatanaNewLabel(label, label);
}

} // namespace qm
