/*
 * Lets tests read a view as a sorted list of its visible parts and compare their texts and
 * positions. layOut() comes first where geometry matters, since the rectangles mean little before
 * a layout has run; visualItems() then takes a snapshot and descriptions() reduces it to strings.
 * The snapshot holds plain widget pointers, so it must not outlive the view or a change of its
 * children.
 */
#pragma once

#include "views/DateChooser.h"
#include "views/ViewStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <vector>

namespace qm::test {

// One element of a view as the user sees it, top to bottom, left to right.
struct Item {
    QString what;
    QWidget* widget;
    QRect rect; // in the view's coordinates
};

inline QString describe(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w))
        return QStringLiteral("label:") + label->text();
    if (auto* toggle = qobject_cast<QCheckBox*>(w))
        return QStringLiteral("toggle:") + toggle->text();
    if (auto* button = qobject_cast<QPushButton*>(w))
        return QStringLiteral("button:") + button->text();
    if (qobject_cast<DateChooser*>(w))
        return QStringLiteral("chooser");
    if (auto* frame = qobject_cast<QFrame*>(w); frame && frame->frameShape() == QFrame::HLine)
        return QStringLiteral("divider");
    // An unexpected widget appears under its class name, so that a comparison of descriptions
    // fails readably instead of passing over it.
    return QString::fromLatin1(w->metaObject()->className());
}

// Direct children only: a chooser counts as one item, without its inner field and calendar, and
// geometry() is then already in the view's coordinates. isVisibleTo() also works for a view that
// has not been shown yet.
inline std::vector<Item> visualItems(QWidget& view) {
    std::vector<Item> items;
    for (QWidget* w : view.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisibleTo(&view))
            items.push_back({describe(w), w, w->geometry()});
    // The left edge decides between equal tops only, so two widgets in one row that differ by a
    // pixel in height position are ordered by that pixel.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.rect.top() != b.rect.top() ? a.rect.top() < b.rect.top()
                                            : a.rect.left() < b.rect.left();
    });
    return items;
}

inline QStringList descriptions(const std::vector<Item>& items) {
    QStringList out;
    for (const auto& item : items)
        out << item.what;
    return out;
}

// Lays the view out at the given width, as tall as it asks, on screen.
inline void layOut(QWidget& view, int width) {
    view.resize(width,
                view.hasHeightForWidth() ? view.heightForWidth(width) : view.sizeHint().height());
    view.show();
    (void)QTest::qWaitForWindowExposed(&view);
    QCoreApplication::processEvents();
}

// Whether a word-wrapped label shows all of its lines.
inline bool showsAllLines(const QLabel* label) {
    // False for a label without word wrap, even if its text fits.
    return label->wordWrap() && label->height() >= label->heightForWidth(label->width());
}

// The expected colour comes from the parent's palette, because the label's own text colour is the
// one under test.
inline bool isSecondary(const QLabel* label) {
    return label->palette().color(QPalette::WindowText) ==
           style::secondaryTextColor(label->parentWidget() ? label->parentWidget()->palette()
                                                           : QApplication::palette(label));
}

} // namespace qm::test
