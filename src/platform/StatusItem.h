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
    // Runs when the user clicks the item.
    virtual void setAction(std::function<void()> action) = 0;
    // Where the host last reported a click, in global screen coordinates, or
    // nothing before the first click.
    virtual std::optional<QPoint> clickPoint() const = 0;
};

class StatusItem {
public:
    virtual ~StatusItem() = default;
    // The button, or nothing when the item cannot be shown at all.
    virtual StatusItemButton* button() = 0;
};

class StatusBar {
public:
    static constexpr double variableLength = -1.0;
    virtual ~StatusBar() = default;
    virtual std::unique_ptr<StatusItem> statusItem(double length) = 0;
};

} // namespace qm
