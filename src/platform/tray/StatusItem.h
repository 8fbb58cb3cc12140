#pragma once

#include <QColor>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qm {

// A run of title text with its own colour and size, where the host draws it.
struct TitleRun {
    QString text;
    std::optional<QColor> color;
    std::optional<double> pointSize;
};
using AttributedTitle = std::vector<TitleRun>;

// What a host that shows only an icon gets in place of the title: the day
// count alone (nothing without a start date) and a marker dot in `mark`'s
// colour when one is set.
struct TitleBadge {
    std::optional<long long> days;
    std::optional<QColor> mark;
    // The count on a plate of its own, as a named counter's is: beside other
    // counters' icons no two counts run together into one number.
    bool plate = false;
    bool operator==(const TitleBadge&) const = default;
};

// The clickable title of the tray item.
class StatusItemButton {
public:
    virtual ~StatusItemButton() = default;
    virtual void setTitle(const QString& title) = 0;
    virtual void setAttributedTitle(const AttributedTitle& title) = 0;
    // The title as plain text, as a host that shows only text gets it.
    virtual QString title() const = 0;
    // The short form of the title for icon-only hosts; set along with the title.
    virtual void setBadge(const TitleBadge& badge) = 0;
    // What a tool tip or a screen reader says of the item: the title in words
    // (no marks) and the line below it.
    virtual void setToolTip(const QString& title, const QString& text) = 0;
    // Runs when the user clicks the item.
    virtual void setAction(std::function<void()> action) = 0;
    // Where the host last reported a click, in global screen coordinates, or
    // nothing before the first click.
    virtual std::optional<QPoint> clickPoint() const = 0;
};

// One line of the item's menu. `key` names the entry across rebuilds, so a
// host keeps seeing the same entry when only its text or state changes.
struct MenuEntry {
    // A choice is one of a group of entries of which one is picked (a radio item).
    enum class Kind { text, action, toggle, choice, separator };
    QString key;
    Kind kind = Kind::action;
    QString label;
    bool enabled = true;
    bool checked = false; // toggles and choices only
    // About the text the bar shows beside the icon: left out where it shows none.
    bool needsLabel = false;
    // Runs when the user picks the entry, on a later turn of the event loop.
    std::function<void()> action;

    static MenuEntry text(QString key, QString label) {
        return make(std::move(key), Kind::text, std::move(label), false, false, {});
    }
    static MenuEntry separator(QString key) {
        return make(std::move(key), Kind::separator, {}, true, false, {});
    }
    static MenuEntry command(QString key, QString label, std::function<void()> action,
                             bool enabled = true) {
        return make(std::move(key), Kind::action, std::move(label), enabled, false,
                    std::move(action));
    }
    static MenuEntry toggle(QString key, QString label, bool checked,
                            std::function<void()> action) {
        return make(std::move(key), Kind::toggle, std::move(label), true, checked,
                    std::move(action));
    }
    static MenuEntry choice(QString key, QString label, bool picked, std::function<void()> action) {
        return make(std::move(key), Kind::choice, std::move(label), true, picked,
                    std::move(action));
    }

private:
    static MenuEntry make(QString key, Kind kind, QString label, bool enabled, bool checked,
                          std::function<void()> action) {
        MenuEntry entry;
        entry.key = std::move(key);
        entry.kind = kind;
        entry.label = std::move(label);
        entry.enabled = enabled;
        entry.checked = checked;
        entry.action = std::move(action);
        return entry;
    }
};
using StatusMenu = std::vector<MenuEntry>;

// The entries a host shows: those about the label only where it shows one.
inline StatusMenu shownBy(const StatusMenu& menu, bool showsLabel) {
    StatusMenu shown;
    for (const MenuEntry& entry : menu)
        if (showsLabel || !entry.needsLabel)
            shown.push_back(entry);
    return shown;
}

class StatusItem {
public:
    virtual ~StatusItem() = default;
    // The button, or nothing when the item cannot be shown at all.
    virtual StatusItemButton* button() = 0;
    // Replaces the item's menu; hosts hear only about what differs.
    virtual void setMenu(StatusMenu menu) = 0;
    // Runs just before a host shows the menu, so its owner can bring it up to date.
    virtual void setMenuWillOpen(std::function<void()> handler) = 0;
    // Whether a tray shows the item now: a host has taken it in.
    virtual bool isShown() const = 0;
    // Whether that is still being found out: a tray host is there and has not
    // answered yet (a busy one can take seconds).
    virtual bool isDeciding() const { return false; }
    // Runs when a tray starts or stops showing the item, and when it has answered.
    virtual void setShownChanged(std::function<void()> handler) = 0;
    // Tells the hosts the title, label, tooltip and icon again, unchanged: a host
    // that rebuilt its view of the item (GNOME's extension after an unlock) and
    // reads them only when told they changed shows the item whole again.
    virtual void announce() {}
};

class StatusBar {
public:
    virtual ~StatusBar() = default;
    virtual std::unique_ptr<StatusItem> statusItem() = 0;
};

} // namespace qm
