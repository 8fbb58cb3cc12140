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

// The clickable title of the tray item.
class StatusItemButton {
public:
    virtual ~StatusItemButton() = default;
    virtual void setTitle(const QString& title) = 0;
    virtual void setAttributedTitle(const AttributedTitle& title) = 0;
    // The title as plain text, as a host that shows only text gets it.
    virtual QString title() const = 0;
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
