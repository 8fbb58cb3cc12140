#pragma once

#include <QScrollArea>

class QLabel;

namespace qm {

// Plain text that wraps to the width it is given and grows with it up to a
// number of lines; longer text scrolls, so no text can make a window taller
// than that, and none is cut short.
class ScrollingText final : public QScrollArea {
    Q_OBJECT
public:
    ScrollingText(const QString& text, int maxLines, QWidget* parent = nullptr);

    QLabel* label() const { return label_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int maxHeight() const;

    QLabel* label_;
    int maxLines_;
};

} // namespace qm
