/*
 * Swaps the application's palette for a built-in dark one while the colour scheme source asks for
 * dark. The constructor connects to the source and then applies its current scheme, so both the
 * initial state and later changes pass through follow. That method keeps the replaced palette in
 * toolkit_, whose presence marks that there is something to restore.
 */
#include "platform/tray/SchemePalette.h"

#include <QApplication>

namespace qm {

SchemePalette::SchemePalette(ColorSchemeSource& source, QObject* parent) : QObject(parent) {
    connect(&source, &ColorSchemeSource::changed, this, &SchemePalette::follow);
    follow(source.current());
}

bool SchemePalette::isLight(const QPalette& palette) {
    // Lightness runs from 0 to 255: the window colour of dark() has 36 and counts as dark, white
    // has 255.
    return palette.color(QPalette::Active, QPalette::Window).lightness() > 128;
}

QPalette SchemePalette::dark() {
    const QColor window(0x24, 0x24, 0x24);
    const QColor view(0x1e, 0x1e, 0x1e);
    const QColor button(0x35, 0x35, 0x35);
    const QColor text(0xff, 0xff, 0xff);
    // GNOME's darker blue: white text on it reads (4.8:1), as on a selected day.
    const QColor accent(0x1c, 0x71, 0xd8);
    // This constructor derives a full palette from two colours; the calls below override the roles
    // that need exact values.
    QPalette palette(button, window);
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Base, view);
        palette.setColor(group, QPalette::AlternateBase, window);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Button, button);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::BrightText, text);
        palette.setColor(group, QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0x9a));
        palette.setColor(group, QPalette::Highlight, accent);
        palette.setColor(group, QPalette::HighlightedText, text);
        palette.setColor(group, QPalette::Link, QColor(0x78, 0xae, 0xed));
        palette.setColor(group, QPalette::LinkVisited, QColor(0xc0, 0x61, 0xcb));
        palette.setColor(group, QPalette::ToolTipBase, QColor(0x38, 0x38, 0x38));
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::Light, button.lighter(150));
        palette.setColor(group, QPalette::Midlight, button.lighter(125));
        palette.setColor(group, QPalette::Mid, button.darker(130));
        palette.setColor(group, QPalette::Dark, button.darker(150));
        palette.setColor(group, QPalette::Shadow, QColor(0, 0, 0));
    }
    // Disabled: the same roles, their text halfway to the background.
    const QColor dimmed(0x92, 0x92, 0x92);
    // Midway between the text (255) and the window (36) is 145.5, rounded to 146, or 0x92.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, dimmed);
    // Reads the Active colours, so it must come after the loop that sets them.
    for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(QPalette::Disabled, role, palette.color(QPalette::Active, role));
    palette.setColor(QPalette::Disabled, QPalette::Highlight, button.lighter(130));
    return palette;
}

void SchemePalette::follow(ColorScheme scheme) {
    if (scheme == ColorScheme::dark) {
        // A repeated dark request must not replace the saved palette, and an application palette
        // that is already dark is left alone.
        if (toolkit_ || !isLight(QApplication::palette()))
            return;
        // Saved before setPalette, which would otherwise leave only the dark palette to read.
        toolkit_ = QApplication::palette();
        QApplication::setPalette(dark());
        return;
    }
    if (!toolkit_)
        return;
    QApplication::setPalette(*toolkit_);
    // Emptied so that the next switch to dark saves the palette in use at that time.
    toolkit_.reset();
}

} // namespace qm
