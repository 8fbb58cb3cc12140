/*
 * Shows a wrapped label inside a scroll area and reports a height that follows the label's wrapped
 * text up to maxLines_ lines. The size policy set in the constructor makes layouts ask
 * heightForWidth(), and sizeHint() uses the same capped height.
 */
#include "views/ScrollingText.h"

#include <QLabel>
#include <QScrollBar>
#include <algorithm>

namespace qm {

ScrollingText::ScrollingText(const QString& text, int maxLines, QWidget* parent)
    : QScrollArea(parent), label_(new QLabel(text)), maxLines_(maxLines) {
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setWidget(label_);
    // Drawn on the panel's own background, like any other text.
    setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(false);
    label_->setAutoFillBackground(false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int ScrollingText::maxHeight() const {
    // With a line spacing of 16 and a limit of 5 lines, the cap is 80.
    return label_->fontMetrics().lineSpacing() * maxLines_;
}

int ScrollingText::heightForWidth(int width) const {
    const int whole = label_->heightForWidth(width);
    // Past the limit the text wraps beside the scroll bar; it only scrolls further.
    return std::min(whole, maxHeight());
}

QSize ScrollingText::sizeHint() const {
    const int width = label_->sizeHint().width();
    return {width, heightForWidth(width)};
}

// Lets a layout shrink the area to one line, since the rest can be scrolled to.
QSize ScrollingText::minimumSizeHint() const {
    return {verticalScrollBar()->sizeHint().width() * 2, label_->fontMetrics().lineSpacing()};
}

} // namespace qm
