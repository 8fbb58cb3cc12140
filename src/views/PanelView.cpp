#include "views/PanelView.h"

#include "model/Settings.h"
#include "platform/panel/PanelWindow.h"
#include "views/MainView.h"
#include "views/WelcomeView.h"

#include <QApplication>
#include <QVBoxLayout>

namespace qm {

PanelView::PanelView(ViewServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), layout_(new QVBoxLayout(this)),
      watch_(services_.settings.objectWillChange(), *this, [this] { reload(); }) {
    setMinimumWidth(width);
    layout_->setContentsMargins(padding, padding, padding, padding);
    layout_->setSpacing(0);
    reload();
}

void PanelView::reload() {
    const bool counting = services_.settings.startDate().has_value();
    if (auto* main = qobject_cast<MainView*>(content_); main && counting) {
        // Re-read at once, so a size measured right after this sees the new texts.
        main->reload();
        return;
    }
    if (auto* welcome = qobject_cast<WelcomeView*>(content_); welcome && !counting) {
        welcome->reload();
        return;
    }
    // The user was in the view that goes ("Start counting"): keep them in the panel.
    const bool hadFocus = content_ && content_->isAncestorOf(QApplication::focusWidget());
    if (content_) {
        layout_->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    content_ = counting ? static_cast<QWidget*>(new MainView(services_, this))
                        : static_cast<QWidget*>(new WelcomeView(services_, this));
    layout_->addWidget(content_);
    // Shown now rather than on a later turn, so the panel can be measured at once.
    content_->show();
    if (hadFocus)
        if (QWidget* first = PanelWindow::firstControl(*content_))
            first->setFocus(Qt::TabFocusReason);
}

} // namespace qm
