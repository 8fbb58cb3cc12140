/*
 * Holds the tray item's title, badge and tool tip, and signals only when a new value differs from
 * the one held. A click stores its point and queues the action.
 */
#include "platform/tray/TrayButton.h"

#include <QMetaObject>
#include <algorithm>

namespace qm {
namespace {

bool sameRun(const TitleRun& a, const TitleRun& b) {
    return a.text == b.text && a.color == b.color && a.pointSize == b.pointSize;
}

} // namespace

void TrayButton::setTitle(const QString& title) {
    setAttributedTitle({TitleRun{title, {}, {}}});
}

void TrayButton::setAttributedTitle(const AttributedTitle& title) {
    // The title is set anew every minute; hosts only hear about real changes.
    if (std::equal(title.begin(), title.end(), runs_.begin(), runs_.end(), sameRun))
        return;
    // Both forms of the title are updated before the signal, so its receivers read the new text.
    runs_ = title;
    plain_.clear();
    for (const TitleRun& run : runs_)
        plain_ += run.text;
    emit titleChanged();
}

void TrayButton::setBadge(const TitleBadge& badge) {
    if (badge == badge_)
        return;
    badge_ = badge;
    emit badgeChanged();
}

void TrayButton::setToolTip(const QString& title, const QString& text) {
    if (title == toolTipTitle_ && text == toolTipText_)
        return;
    toolTipTitle_ = title;
    toolTipText_ = text;
    emit toolTipChanged();
}

void TrayButton::click(std::optional<QPoint> point) {
    clickPoint_ = point;
    // action_ is read when the queued call runs, so an action replaced in the meantime is the one
    // that runs, and an empty one does nothing.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (action_)
                action_();
        },
        Qt::QueuedConnection);
}

} // namespace qm
