#include "views/ViewStyle.h"

#include "Contrast.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPalette>
#include <QWidget>
#include <gtest/gtest.h>

namespace qm {
namespace {

using test::contrast;

// The dark placeholder colour is a trap: on the dark window its contrast is about 1.5, so
// secondary text that borrowed it would miss the 3.0 asked for below.
QPalette paletteOf(const QColor& text, const QColor& window) {
    QPalette palette;
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Window, window);
    // Breeze Dark's placeholder text: dark grey, nearly invisible on its window.
    palette.setColor(QPalette::PlaceholderText, QColor(0x40, 0x40, 0x40));
    return palette;
}

TEST(ViewStyleTest, SecondaryTextReadsInLightAndDarkThemesAndFollowsALiveSwitch) {
    const QPalette saved = QApplication::palette();
    const QPalette light = paletteOf(QColor(0x23, 0x26, 0x29), QColor(0xef, 0xf0, 0xf1));
    const QPalette dark = paletteOf(QColor(0xfc, 0xfc, 0xfc), QColor(0x20, 0x23, 0x26));
    QApplication::setPalette(light);
    QWidget panel;
    auto* label = new QLabel(QStringLiteral("since 1 March 2026"), &panel);
    style::makeSecondary(label);

    for (const QPalette* theme : {&light, &dark, &light}) {
        QGuiApplication::setPalette(*theme);
        // Widgets take a new application palette on the event loop's next turn.
        QCoreApplication::processEvents();
        const QColor text = label->palette().color(QPalette::WindowText);
        const QColor window = theme->color(QPalette::Window);
        SCOPED_TRACE(window.name().toStdString());
        EXPECT_GE(contrast(text, window), 4.5);
        // Quieter than the body text all the same.
        EXPECT_LT(contrast(text, window), contrast(theme->color(QPalette::WindowText), window));
    }
    QApplication::setPalette(saved);
}

} // namespace
} // namespace qm

TEST(ViewStyleTest, TheTitleGrowsWithALargerSystemFontAndNeverShrinksBelowItsSize) {
    const QFont original = QApplication::font();
    for (const int pixels : {9, 13, 26, 40}) {
        QFont font = original;
        font.setPixelSize(pixels);
        QApplication::setFont(font);
        const int title = QFontInfo(qm::style::titleFont(22)).pixelSize();
        EXPECT_GE(title, 22) << pixels;
        // Still well above the text beside it.
        EXPECT_GE(title * 10, pixels * 15) << pixels;
    }
    QApplication::setFont(original);
}
