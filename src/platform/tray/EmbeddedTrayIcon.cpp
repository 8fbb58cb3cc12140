/*
 * Shows a TrayButton through QSystemTrayIcon. Signals from the button and the theme watcher
 * refresh the icon or the tool tip, and activations of the icon are passed back as button clicks
 * at the cursor position. When the menu is about to show, the willOpen_ handler runs first and can
 * refill the same QMenu through setMenu.
 */
#include "platform/tray/EmbeddedTrayIcon.h"

#include "platform/tray/BarColors.h"
#include "platform/tray/StatusNotifierItem.h"
#include "platform/tray/TrayButton.h"

#include <QCursor>
#include <QIcon>
#include <QMetaObject>
#include <QPixmap>

namespace qm {

EmbeddedTrayIcon::EmbeddedTrayIcon(TrayButton& button, QObject* parent)
    : QObject(parent), button_(button) {
    connect(&button_, &TrayButton::titleChanged, this, &EmbeddedTrayIcon::updateToolTip);
    connect(&button_, &TrayButton::toolTipChanged, this, &EmbeddedTrayIcon::updateToolTip);
    connect(&button_, &TrayButton::badgeChanged, this, &EmbeddedTrayIcon::updateIcon);
    connect(&theme_, &ThemeWatch::changed, this, &EmbeddedTrayIcon::updateIcon);
    connect(&icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // A right click opens the menu, when there is one.
                if (reason == QSystemTrayIcon::Context && !menu_.isEmpty())
                    return;
                button_.click(QCursor::pos());
            });
    // Rebuilt by the handler just before it shows, as Qt allows.
    connect(&menu_, &QMenu::aboutToShow, this, [this] {
        if (willOpen_)
            willOpen_();
    });
    // The signals report later changes only, so the first icon and tool tip are set here.
    updateIcon();
    updateToolTip();
}

void EmbeddedTrayIcon::show() {
    icon_.show();
}

void EmbeddedTrayIcon::hide() {
    icon_.hide();
}

void EmbeddedTrayIcon::setMenu(const StatusMenu& menu) {
    using Kind = MenuEntry::Kind;
    // Clearing deletes the actions the menu owns, and their connections go with them, so old
    // entries cannot fire.
    menu_.clear();
    for (const MenuEntry& entry : menu) {
        if (entry.kind == Kind::separator) {
            menu_.addSeparator();
            continue;
        }
        QString label = entry.label;
        // Qt takes a single '&' as a mnemonic mark: "R&D" is passed as "R&&D" to show as written.
        // The replacement edits in place, hence the copy of the label.
        QAction* action = menu_.addAction(label.replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setEnabled(entry.kind != Kind::text && entry.enabled);
        const bool checkable = entry.kind == Kind::toggle || entry.kind == Kind::choice;
        action->setCheckable(checkable);
        action->setChecked(checkable && entry.checked);
        if (entry.kind == Kind::text || !entry.action)
            continue;
        // Deferred, as the action may rebuild this menu.
        connect(action, &QAction::triggered, this, [this, run = entry.action] {
            QMetaObject::invokeMethod(this, run, Qt::QueuedConnection);
        });
    }
    // An empty menu is detached from the icon; the activation handler then treats a right click as
    // a button click.
    icon_.setContextMenu(menu_.isEmpty() ? nullptr : &menu_);
}

void EmbeddedTrayIcon::updateIcon() {
    // XEmbed trays show no label.
    const TrayIcon next =
        TrayIcon::choose(button_.badge(), false, BarColors::ink(TrayHost::Kind::unknown));
    // drawn_ starts empty, so the first call draws; later calls skip rendering every size when the
    // icon would look the same.
    if (drawn_ == next)
        return;
    drawn_ = next;
    QIcon icon;
    for (const int size : StatusNotifierItem::iconSizes)
        icon.addPixmap(QPixmap::fromImage(next.render(size)));
    icon_.setIcon(icon);
}

void EmbeddedTrayIcon::updateToolTip() {
    const QString text = button_.toolTipText();
    icon_.setToolTip(text.isEmpty() ? button_.spokenTitle()
                                    : button_.spokenTitle() + QLatin1Char('\n') + text);
}

} // namespace qm
