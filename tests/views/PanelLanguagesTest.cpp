#include "DelegateHarness.h"
#include "ViewHarness.h"
#include "platform/core/Translations.h"
#include "platform/panel/PanelSize.h"
#include "platform/panel/PanelWindow.h"
#include "views/PanelView.h"

#include <QAbstractButton>
#include <QLabel>
#include <gtest/gtest.h>

using namespace qm;
using qm::test::localDate;

namespace {

// The interface in one language for the test's life, English again afterwards.
class Language {
public:
    explicit Language(const QString& name) { Translations::install(name); }
    ~Language() { Translations::install(QStringLiteral("en")); }
    // A copy would bring back English when it was destroyed, while the original was still in use.
    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;
};

// The program's panel, opened as on the first run or by a click on the item.
struct OpenPanel : test::DelegateHarness {
    explicit OpenPanel(std::optional<Date> stored) : DelegateHarness(test::viewTestNow(), stored) {
        launch();
        if (stored)
            button().click(QPoint(600, 12));
        else
            scheduler.advance(0.5);
        test::settle();
    }
};

// Texts on the panel that are cut short: a label or button given less room than
// its text needs, or lying outside the panel.
QStringList clipped(QWidget& panel) {
    QStringList found;
    const QRect inside = panel.rect();
    for (QWidget* w : panel.findChildren<QWidget*>()) {
        // Hidden widgets take no part in the layout, so their sizes say nothing about clipping.
        if (!w->isVisibleTo(&panel))
            continue;
        QString text;
        bool fits = true;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            text = label->text();
            // A wrapping label can be narrower than its text, so it is judged by the height it
            // needs at its present width. Other labels have one width to meet.
            fits = label->wordWrap() ? label->height() >= label->heightForWidth(label->width())
                                     : label->width() >= label->sizeHint().width();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            text = button->text();
            fits = button->width() >= button->sizeHint().width();
        } else {
            continue;
        }
        // A widget's own position is relative to its direct parent; mapTo() brings nested ones
        // into the same coordinates as the outer rectangle.
        const QRect place(w->mapTo(&panel, QPoint(0, 0)), w->size());
        if (!text.isEmpty() && (!fits || !inside.contains(place)))
            found << text;
    }
    return found;
}

} // namespace

TEST(PanelLanguages, EveryTextFitsThePanelInEveryShippedLanguage) {
    for (const QString& language : Translations::shipped()) {
        Language speaking(language);
        for (const bool dated : {false, true}) {
            SCOPED_TRACE((language +
                          (dated ? QStringLiteral(" main view") : QStringLiteral(" welcome view")))
                             .toStdString());
            OpenPanel open(dated ? std::optional(localDate("Europe/Berlin", 2024, 9, 3, 9))
                                 : std::nullopt);
            ASSERT_TRUE(open.panel().isVisible());
            EXPECT_GE(open.panel().width(), PanelSize::width);
            EXPECT_EQ(clipped(*open.panel().contentView()), QStringList());
        }
    }
}
