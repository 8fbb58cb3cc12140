#pragma once

#include "platform/tray/StatusItem.h"

#include <QStringList>
#include <utility>

namespace qm::test {

// Records what the program does to its tray item.
class FakeStatusButton final : public StatusItemButton {
public:
    void setTitle(const QString& title) override;
    void setAttributedTitle(const AttributedTitle& title) override;
    QString title() const override { return title_; }
    void setBadge(const TitleBadge& shown) override { badge = shown; }
    void setToolTip(const QString& title, const QString& text) override { toolTip = {title, text}; }
    void setAction(std::function<void()> action) override { action_ = std::move(action); }
    std::optional<QPoint> clickPoint() const override { return click_; }

    void click(QPoint at = {500, 10});

    QStringList titlesSet; // every title, in order
    AttributedTitle lastAttributed;
    bool lastWasAttributed = false;
    std::optional<TitleBadge> badge;     // the last badge set
    std::pair<QString, QString> toolTip; // the last title and text set

private:
    QString title_;
    std::function<void()> action_;
    std::optional<QPoint> click_;
};

class FakeStatusItem final : public StatusItem {
public:
    explicit FakeStatusItem(bool hasButton) : hasButton_(hasButton) {}
    StatusItemButton* button() override { return hasButton_ ? &button_ : nullptr; }
    void setMenu(StatusMenu menu) override;
    void setMenuWillOpen(std::function<void()> handler) override { willOpen = std::move(handler); }
    bool isShown() const override { return shown_; }
    bool isDeciding() const override { return deciding_; }
    void setShownChanged(std::function<void()> handler) override {
        shownChanged_ = std::move(handler);
    }
    // A tray starts or stops showing the item.
    void setShown(bool shown);
    void announce() override { ++announced; }
    // A tray host is there but has not answered yet, or answers.
    void setDeciding(bool deciding);

    // The entry with `key` in the last menu, or nothing.
    const MenuEntry* entry(const QString& key) const;
    // What a host shows: the labels of the last menu, "-" for a separator,
    // "[x] "/"[ ] " before a toggle and "(off) " before a disabled entry.
    QStringList menuLines() const;
    // A host is about to show the menu.
    void openMenu();

    FakeStatusButton button_;
    StatusMenu menu;
    int menusSet = 0;
    int announced = 0;
    std::function<void()> willOpen;

private:
    bool hasButton_;
    bool shown_ = true;
    bool deciding_ = false;
    std::function<void()> shownChanged_;
};

class FakeStatusBar final : public StatusBar {
public:
    std::unique_ptr<StatusItem> statusItem() override;
    FakeStatusItem* lastItem = nullptr;
    int itemsCreated = 0;
    bool withButton = true;
    // Whether a tray shows the items made from now on.
    bool shown = true;
};

} // namespace qm::test
