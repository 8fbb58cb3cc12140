#pragma once

#include "platform/tray/StatusItem.h"

#include <QObject>

namespace qm {

// The tray item's button. Keeps the latest title, so whichever host shows the
// item, now or later, gets the current one.
class TrayButton final : public QObject, public StatusItemButton {
    Q_OBJECT
public:
    using QObject::QObject;

    void setTitle(const QString& title) override;
    void setAttributedTitle(const AttributedTitle& title) override;
    QString title() const override { return plain_; }
    void setBadge(const TitleBadge& badge) override;
    void setToolTip(const QString& title, const QString& text) override;
    void setAction(std::function<void()> action) override { action_ = std::move(action); }
    std::optional<QPoint> clickPoint() const override { return clickPoint_; }

    const AttributedTitle& attributedTitle() const { return runs_; }
    const TitleBadge& badge() const { return badge_; }
    // The title in words: the tool tip's, else the plain title.
    QString spokenTitle() const { return toolTipTitle_.isEmpty() ? plain_ : toolTipTitle_; }
    QString toolTipText() const { return toolTipText_; }

    // A host reported a click at `point`, in screen coordinates, or a click
    // whose place on the screen is unknown. The action runs on the next turn
    // of the event loop, so the host's call is answered first.
    void click(std::optional<QPoint> point);

signals:
    // The title differs from the one before.
    void titleChanged();
    // The badge differs from the one before.
    void badgeChanged();
    // The tool tip differs from the one before.
    void toolTipChanged();

private:
    AttributedTitle runs_;
    QString plain_;
    TitleBadge badge_;
    QString toolTipTitle_;
    QString toolTipText_;
    std::function<void()> action_;
    std::optional<QPoint> clickPoint_;
};

} // namespace qm
