#include "views/PanelView.h"

#include "model/Settings.h"
#include "platform/panel/PanelSize.h"
#include "platform/panel/PanelWindow.h"
#include "views/MainView.h"
#include "views/WelcomeView.h"

#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace qm {

PanelView::PanelView(ViewServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), scroll_(new QScrollArea(this)),
      body_(new QWidget), layout_(new QVBoxLayout(body_)),
      watch_(services_.settings.objectWillChange(), *this, [this] { reload(); }) {
    setMinimumWidth(width);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_->setObjectName(QLatin1String(PanelSize::scrollName));
    scroll_->setFrameShape(QFrame::NoFrame);
    // The controls inside take the focus, never the area itself.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setWidget(body_);
    body_->setAutoFillBackground(false);
    // The content's new needs and the bar showing or hiding change what this
    // view needs; the scroll area would keep them to itself.
    body_->installEventFilter(this);
    scroll_->verticalScrollBar()->installEventFilter(this);
    outer->addWidget(scroll_);
    layout_->setContentsMargins(padding, padding, padding, padding);
    layout_->setSpacing(0);
    reload();
}

int PanelView::scrollBarRoom() const {
    const QScrollBar* bar = scroll_->verticalScrollBar();
    return bar->isVisibleTo(scroll_) ? bar->sizeHint().width() : 0;
}

QSize PanelView::sizeHint() const {
    return body_->sizeHint() + QSize(scrollBarRoom(), 0);
}

QSize PanelView::minimumSizeHint() const {
    // Any height will do: the content scrolls in it.
    const QSize body = body_->minimumSizeHint();
    return {std::max(width, body.width() + scrollBarRoom()),
            std::min(body.height(), padding * 2 + fontMetrics().height() * 3)};
}

bool PanelView::hasHeightForWidth() const {
    return body_->hasHeightForWidth();
}

int PanelView::heightForWidth(int w) const {
    return body_->heightForWidth(w - scrollBarRoom());
}

bool PanelView::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == scroll_->verticalScrollBar() &&
         (event->type() == QEvent::Show || event->type() == QEvent::Hide)) ||
        (watched == body_ && event->type() == QEvent::LayoutRequest))
        updateGeometry();
    return QWidget::eventFilter(watched, event);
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
