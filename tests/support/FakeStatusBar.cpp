/*
 * Keeps what the program sets on its tray item and lets a test play the tray host. Setters store
 * titles and menus for later checks, while click(), openMenu(), setShown() and setDeciding() run
 * the handlers the program installed. FakeStatusBar hands out the items and remembers the latest.
 */
#include "FakeStatusBar.h"

namespace qm::test {

void FakeStatusButton::setTitle(const QString& title) {
    title_ = title;
    lastWasAttributed = false;
    titlesSet << title;
}

void FakeStatusButton::setAttributedTitle(const AttributedTitle& title) {
    // The runs are joined, so titlesSet holds plain text for both kinds of title.
    title_.clear();
    for (const auto& run : title)
        title_ += run.text;
    lastAttributed = title;
    lastWasAttributed = true;
    titlesSet << title_;
}

void FakeStatusButton::click(QPoint at) {
    // Stored before the action runs, so the action can read it through clickPoint().
    click_ = at;
    if (action_)
        action_();
}

void FakeStatusItem::setShown(bool shown) {
    if (shown == shown_)
        return;
    shown_ = shown;
    if (shownChanged_)
        shownChanged_();
}

// Unlike setShown(), this notifies even when the value stays the same.
void FakeStatusItem::setDeciding(bool deciding) {
    deciding_ = deciding;
    if (shownChanged_)
        shownChanged_();
}

void FakeStatusItem::setMenu(StatusMenu next) {
    menu = std::move(next);
    ++menusSet;
}

// The pointer leads into menu, so it is good only until the next setMenu().
const MenuEntry* FakeStatusItem::entry(const QString& key) const {
    for (const MenuEntry& e : menu)
        if (e.key == key)
            return &e;
    return nullptr;
}

QStringList FakeStatusItem::menuLines() const {
    QStringList lines;
    for (const MenuEntry& e : menu) {
        if (e.kind == MenuEntry::Kind::separator) {
            lines << QStringLiteral("-");
            continue;
        }
        QString line;
        // A disabled, checked toggle labelled "Sound" gives "(off) [x] Sound"; plain text entries
        // never get "(off) ".
        if (e.kind != MenuEntry::Kind::text && !e.enabled)
            line += QStringLiteral("(off) ");
        if (e.kind == MenuEntry::Kind::toggle)
            line += e.checked ? QStringLiteral("[x] ") : QStringLiteral("[ ] ");
        if (e.kind == MenuEntry::Kind::choice)
            line += e.checked ? QStringLiteral("(o) ") : QStringLiteral("( ) ");
        lines << line + e.label;
    }
    return lines;
}

void FakeStatusItem::openMenu() {
    if (willOpen)
        willOpen();
}

std::unique_ptr<StatusItem> FakeStatusBar::statusItem() {
    ++itemsCreated;
    auto item = std::make_unique<FakeStatusItem>(withButton);
    item->setShown(shown);
    // The caller owns the item, so lastItem is usable only while the caller keeps it.
    lastItem = item.get();
    return item;
}

} // namespace qm::test
