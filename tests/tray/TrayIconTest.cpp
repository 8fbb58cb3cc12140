/*
 * Pins down the icon side of the tray without a bus: which host a watcher's process and desktop
 * stand for, how a day count is shortened, which form TrayIcon chooses and what it draws, and
 * which ink suits the bar. The drawing tests read pixels back through small helpers that allow for
 * antialiased edges. Two tests change the application's palette, which the whole process shares,
 * and put the old one back at their end so that later tests start from the same colours.
 */
#include "platform/tray/TrayIcon.h"

#include "PrivateBus.h"
#include "TempDir.h"
#include "platform/tray/BarColors.h"
#include "platform/tray/KdeColors.h"
#include "platform/tray/ThemeWatch.h"
#include "platform/tray/TitleImage.h"
#include "platform/tray/TrayHost.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPalette>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <limits>
#include <map>

namespace qm {
namespace {

// In bytes this is 226, 86, 43, the same as the 0xe2, 0x56, 0x2b looked for in the app icon below.
const QColor accent = QColor::fromRgbF(0.886f, 0.337f, 0.169f);
const QColor light(0xee, 0xee, 0xec);

// After the kind, an expected host says whether it draws labels and whether its click points are
// on the screen. The last value is given for MATE alone and left at its default in the other rows.
TEST(TrayHostTest, TheWatchersProcessAndTheDesktopNameTheHost) {
    using Kind = TrayHost::Kind;
    const QStringList none;
    // The wrapper's own name does not say which plugin it runs; only these arguments make it the
    // Xfce tray. The same process without them is expected as unknown below, even on an XFCE
    // desktop.
    const QStringList sntray{QStringLiteral("/usr/lib/x86_64-linux-gnu/xfce4/panel/wrapper-2.0"),
                             QStringLiteral("/usr/lib/x86_64-linux-gnu/xfce4/panel/plugins/"
                                            "libsntray.so"),
                             QStringLiteral("7"), QStringLiteral("sntray")};
    // The process may be a bare name or a full path, and the desktop a list with colons, as in
    // "ubuntu:GNOME"; both spellings must lead to the same host.
    struct Case {
        const char* process;
        QStringList arguments;
        const char* desktop;
        TrayHost host;
    } cases[] = {
        {"gnome-shell", none, "GNOME", {Kind::gnome, true, true}},
        {"/usr/bin/gnome-shell", none, "ubuntu:GNOME", {Kind::gnome, true, true}},
        {"kded5", none, "KDE", {Kind::kde, false, true}},
        {"plasmashell", none, "KDE", {Kind::kde, false, true}},
        {"waybar", none, "sway", {Kind::waybar, false, false}},
        // The bar decides, not the desktop it runs on.
        {"waybar", none, "GNOME", {Kind::waybar, false, false}},
        {"xfce4-panel", none, "XFCE", {Kind::xfce, false, true}},
        {"wrapper-2.0", sntray, "XFCE", {Kind::xfce, false, true}},
        // MATE's notification area draws labels; Cinnamon's and LXQt's trays do not.
        {"mate-panel", none, "MATE", {Kind::mate, true, false, false}},
        {"notification-area-applet", none, "MATE", {Kind::mate, true, false, false}},
        {"xapp-sn-watcher", none, "X-Cinnamon", {Kind::cinnamon, false, true}},
        // The watcher decides, not the desktop it runs on.
        {"xapp-sn-watcher", none, "MATE", {Kind::cinnamon, false, true}},
        {"lxqt-panel", none, "LXQt", {Kind::lxqt, false, true}},
        // An unknown watcher is icon-only with screen coordinates, whatever the desktop.
        {"snixembed", none, "GNOME", {Kind::unknown, false, true}},
        {"wrapper-2.0", none, "XFCE", {Kind::unknown, false, true}},
        // No process found: the desktop is all there is.
        {"", none, "ubuntu:GNOME", {Kind::gnome, true, true}},
        {"", none, "KDE", {Kind::kde, false, true}},
        {"", none, "XFCE", {Kind::xfce, false, true}},
        {"", none, "MATE", {Kind::mate, true, false, false}},
        {"", none, "X-Cinnamon", {Kind::cinnamon, false, true}},
        {"", none, "LXQt", {Kind::lxqt, false, true}},
        {"", none, "", {Kind::unknown, false, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            TrayHost::of(QString::fromUtf8(c.process), c.arguments, QString::fromUtf8(c.desktop)),
            c.host)
            << c.process << " on " << c.desktop;
}

// Digits are cut off, not rounded: 1999 is "1.9k", never "2k". A decimal is kept only below ten of
// a unit and only when it is not zero, so 1234 gives "1.2k", 12345 gives "12k" and 1000 gives
// "1k". The smallest long long is included because its magnitude does not fit the type, so simply
// negating it would overflow.
TEST(TrayIconTest, TheNumberIsShortAndNeverRoundedUp) {
    // The true minus sign, not the hyphen; a result with "-" would fail.
    const QString minus(QChar(0x2212));
    const struct {
        long long days;
        QString text;
    } cases[] = {
        {0, QStringLiteral("0")},
        {7, QStringLiteral("7")},
        {365, QStringLiteral("365")},
        {999, QStringLiteral("999")},
        {1000, QStringLiteral("1k")},
        {1234, QStringLiteral("1.2k")},
        {1999, QStringLiteral("1.9k")},
        {12345, QStringLiteral("12k")},
        {999999, QStringLiteral("999k")},
        {1234567, QStringLiteral("1.2M")},
        {-3, minus + QStringLiteral("3")},
        {-1234, minus + QStringLiteral("1.2k")},
        {std::numeric_limits<long long>::max(), QStringLiteral("9.2E")},
        {std::numeric_limits<long long>::min(), minus + QStringLiteral("9.2E")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TitleImage::numberText(c.days), c.text) << c.days;
}

// The rows that hold visible pixels, as top and bottom.
std::pair<int, int> inkedRows(const QImage& image) {
    // An image without ink leaves these as they are. The height bottom - top + 1 is then negative,
    // -16 for a side of 16, so the share checks fail instead of passing on an empty icon.
    int top = image.height(), bottom = -1;
    // Only pixels more than about half opaque count, so the faint edge of antialiased digits does
    // not make them look taller than they are.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return {top, bottom};
}

// Only fully opaque pixels are compared, each channel within 3 steps, which leaves room for
// rounding while drawing. Blended edge pixels therefore never count as a match, and the alpha of
// the wanted colour is ignored.
bool contains(const QImage& image, const QColor& color) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 255 && std::abs(pixel.red() - color.red()) <= 3 &&
                std::abs(pixel.green() - color.green()) <= 3 &&
                std::abs(pixel.blue() - color.blue()) <= 3)
                return true;
        }
    return false;
}

// choose() takes the badge (the day count and the colour of the mark, if there is one), whether
// the host draws a label, and the ink for the bar. A host with a label already shows the count as
// text, so the icon need not repeat it.
TEST(TrayIconTest, LabelHostsGetTheSymbolIconOnlyHostsTheNumber) {
    using Form = TrayIcon::Form;
    const TrayIcon label = TrayIcon::choose({12, {}}, true, light);
    EXPECT_EQ(label.form, Form::symbolic);
    EXPECT_EQ(label.iconName(), QStringLiteral("quillmark-symbolic"));

    const TrayIcon number = TrayIcon::choose({12, {}}, false, light);
    EXPECT_EQ(number.form, Form::number);
    EXPECT_EQ(number.text, QStringLiteral("12"));
    // Hosts prefer a name to the image: the number must come alone.
    EXPECT_EQ(number.iconName(), QString());

    // Without a count there is no number to draw, so an icon-only host gets the application's
    // icon.
    const TrayIcon noDate = TrayIcon::choose({std::nullopt, {}}, false, light);
    EXPECT_EQ(noDate.form, Form::application);
    EXPECT_EQ(noDate.iconName(), QStringLiteral("quillmark"));
    // The app icon keeps its own colours; the symbol takes the bar's lettering colour.
    EXPECT_TRUE(contains(noDate.render(48), QColor(0xe2, 0x56, 0x2b)));
    EXPECT_TRUE(contains(label.render(22), light));
    EXPECT_FALSE(contains(label.render(22), QColor(0xe2, 0x56, 0x2b)));
}

TEST(TrayIconTest, TheNumberFillsTheIconAndTheMarkShowsOnEveryForm) {
    for (const int side : {16, 22, 24}) {
        for (const char* text : {"7", "365", "1.2k"}) {
            const QImage image = TitleImage::number(QString::fromLatin1(text), side, light);
            ASSERT_EQ(image.size(), QSize(side, side));
            const auto [top, bottom] = inkedRows(image);
            // Digits take at least this share of the slot's height, less the more there are.
            const double share = std::map<size_t, double>{{1, 0.8}, {3, 0.5}, {4, 0.45}}.at(
                std::string_view(text).size());
            // For "7" at 16 pixels the bound is 12.8, so at least 13 rows must hold ink; for "365"
            // at 22 it is 11.
            EXPECT_GE(bottom - top + 1, share * side) << text << " at " << side;
            EXPECT_TRUE(contains(image, light)) << text << " at " << side;
        }
    }

    // Goes through all eight mixes of label, count and plate, so that no form can lose the mark.
    for (const bool showsLabel : {true, false})
        for (const std::optional<long long> days :
             {std::optional<long long>(12), std::optional<long long>()})
            for (const bool plate : {false, true}) {
                const TrayIcon plain = TrayIcon::choose({days, {}, plate}, showsLabel, light);
                // Differs from the plain icon in the mark's colour alone, so any change in the
                // pixels comes from the mark.
                const TrayIcon marked = TrayIcon::choose({days, accent, plate}, showsLabel, light);
                // The app icon has the accent colour of its own; the dot sits at the top right.
                if (plain.form != TrayIcon::Form::application) {
                    EXPECT_FALSE(contains(plain.render(22), accent));
                }
                // Columns 14 to 21 and rows 0 to 7 of the 22 pixel icon.
                const QRect corner(14, 0, 8, 8);
                const QImage image = marked.render(22);
                EXPECT_TRUE(contains(image.copy(corner), accent));
                // The app icon has the accent colour itself, so finding the colour proves little
                // there; the difference from the unmarked corner shows that the dot was drawn.
                EXPECT_NE(image.copy(corner), plain.render(22).copy(corner));
                // Only the drawn image carries the mark.
                EXPECT_EQ(marked.iconName(), QString());
            }
}

// The image as a bar of `bar`'s colour shows it.
QImage onBar(const QImage& icon, const QColor& bar) {
    QImage shown(icon.size(), QImage::Format_RGB32);
    shown.fill(bar);
    // The painter is a temporary that ends with this statement, so it no longer paints on the
    // image when that is returned.
    QPainter(&shown).drawImage(0, 0, icon);
    return shown;
}

// The badge's third value asks for the plate. The digits are transparent there, so they have to be
// found as gaps in the ink rather than as ink, and the edges must stay empty.
TEST(TrayIconTest, ANamedCountersNumberIsCutOutOfAPlateWithAClearMargin) {
    // The background is what the bar paints behind the icon, and the ink is the colour of the
    // plate, not of the digits.
    const struct {
        const char* bar;
        QColor background;
        QColor ink;
    } bars[] = {
        {"light", QColor(0xf6, 0xf5, 0xf4), QColor(0x23, 0x26, 0x29)},
        {"dark", QColor(0x2e, 0x34, 0x36), light},
    };
    for (const auto& bar : bars)
        for (const int side : {16, 22, 24, 32})
            for (const long long days : {3LL, 12LL, 365LL, 1234LL}) {
                const std::string what = QStringLiteral("%1 on a %2 bar at %3 px")
                                             .arg(days)
                                             .arg(QLatin1String(bar.bar))
                                             .arg(side)
                                             .toStdString();
                const TrayIcon icon = TrayIcon::choose({days, {}, true}, false, bar.ink);
                const QImage image = icon.render(side);
                // Nothing at the very edges: two plates side by side stay apart,
                // and a neighbour's digits never touch this one's plate.
                for (int i = 0; i < side; ++i)
                    for (const QPoint edge :
                         {QPoint(0, i), QPoint(side - 1, i), QPoint(i, 0), QPoint(i, side - 1)})
                        ASSERT_EQ(qAlpha(image.pixel(edge)), 0) << what;
                // The plate is solid ink from its edges in.
                const QImage shown = onBar(image, bar.background);
                // A sixteenth of the side, rounded: 1 pixel for 16 and 22, 2 pixels for 24 and 32.
                const int gap = side / 16 + (side % 16 >= 8);
                // Half way up, this first column inside the margin is clear of both the rounded
                // corners and the digits.
                EXPECT_EQ(shown.pixelColor(gap, side / 2), bar.ink) << what;
                EXPECT_EQ(shown.pixelColor(side - 1 - gap, side / 2), bar.ink) << what;
                // The digits are holes in it, through which the bar shows: rows
                // where the plate gives way between two of its solid pixels.
                int top = side, bottom = -1;
                // Looks at each row for a hole between its outermost solid pixels. Alpha above 200
                // is plate and below 128 is hole; what lies between is a blended edge and counts
                // as neither.
                for (int y = 0; y < side; ++y) {
                    int first = side, last = -1;
                    for (int x = 0; x < side; ++x)
                        if (qAlpha(image.pixel(x, y)) > 200) {
                            first = std::min(first, x);
                            last = x;
                        }
                    // Starting and ending inside the plate keeps the transparent margin from
                    // passing for a digit. A row without solid pixels has first at side and last
                    // at -1, so the loop does not run.
                    for (int x = first + 1; x < last; ++x)
                        if (qAlpha(image.pixel(x, y)) < 128) {
                            top = std::min(top, y);
                            bottom = std::max(bottom, y);
                        }
                }
                // Less the more characters there are, as without a plate.
                const double share =
                    std::map<qsizetype, double>{{1, 0.55}, {2, 0.55}, {3, 0.4}, {4, 0.33}}.at(
                        icon.text.size());
                // "365" at 16 pixels needs more than 6.4 rows, so 7; 1234 is drawn as the four
                // characters "1.2k" and needs 11 rows at 32.
                EXPECT_GE(bottom - top + 1, share * side) << what;
            }
}

// Xfce and an unknown host take the palette's window text. The three kinds in the loop must stay
// light even though the palette set at that moment is the bright one with dark text.
TEST(TrayIconTest, LetteringContrastsWithThePalettesWindow) {
    const QPalette saved = QApplication::palette();
    QPalette dark, bright;
    dark.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    bright.setColor(QPalette::WindowText, QColor(0x30, 0x30, 0x30));
    bright.setColor(QPalette::Window, QColor(0xf4, 0xf4, 0xf4));
    QApplication::setPalette(dark);
    EXPECT_EQ(BarColors::ink(TrayHost::Kind::xfce), QColor(0xf0, 0xf0, 0xf0));
    QApplication::setPalette(bright);
    EXPECT_EQ(BarColors::ink(TrayHost::Kind::unknown), QColor(0x30, 0x30, 0x30));
    // GNOME's top bar, waybar's default style and Cinnamon's panel are dark whatever the palette.
    for (const TrayHost::Kind kind :
         {TrayHost::Kind::gnome, TrayHost::Kind::waybar, TrayHost::Kind::cinnamon})
        EXPECT_GT(BarColors::ink(kind).lightnessF(), 0.7) << static_cast<int>(kind);
    // Reached even when a check above fails, since EXPECT goes on with the test where ASSERT would
    // leave it.
    QApplication::setPalette(saved);
}

// A theme name that is dark or light by itself decides over the colour scheme; the default theme
// follows the scheme. The two files are passed as text, so nothing is read from the user's
// configuration.
TEST(TrayIconTest, KdeLetteringFollowsThePlasmaThemeAndColourScheme) {
    const QByteArray breezeDark = "[Colors:Window]\nBackgroundNormal=32,35,38\n"
                                  "ForegroundNormal=252,252,252\n";
    // The header group has a background but no text colour, so dark ink must still come out when a
    // group is only partly filled in.
    const QByteArray breezeLight = "[Colors:Header]\nBackgroundNormal=222,224,226\n"
                                   "[Colors:Window]\nBackgroundNormal=239,240,241\n"
                                   "ForegroundNormal=35,38,41\n";
    // No value for lightInk means that no ink may be returned at all, as for a background that is
    // not three numbers.
    const struct {
        const char* name;
        QByteArray plasmarc;
        QByteArray kdeglobals;
        std::optional<bool> lightInk;
    } cases[] = {
        {"default theme, dark scheme", "[Theme]\nname=default\n", breezeDark, true},
        {"default theme, light scheme", "", breezeLight, false},
        {"dark theme, light scheme", "[Theme]\nname=breeze-dark\n", breezeLight, true},
        {"light theme, dark scheme", "[Theme]\nname=breeze-light\n", breezeDark, false},
        {"scheme text that does not contrast", "",
         "[Colors:Window]\nBackgroundNormal=32,35,38\nForegroundNormal=40,40,40\n", true},
        {"nothing usable", "[Theme]\nname=default\n", "[Colors:Window]\nBackgroundNormal=red\n",
         std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<QColor> ink = BarColors::kdeInk(c.plasmarc, c.kdeglobals);
        // Leaves the test on a mismatch, so below, an ink that is there means that the expected
        // value is there too.
        ASSERT_EQ(ink.has_value(), c.lightInk.has_value()) << c.name;
        if (ink) {
            // The text 252,252,252 has a lightness of about 0.99 and 35,38,41 about 0.15. In the
            // row without contrast the scheme's own 40,40,40 would come to 0.16 and fail, so a
            // light ink must take its place.
            EXPECT_EQ(ink->lightnessF() > 0.5, *c.lightInk) << c.name;
        }
    }
}

// First checks the parser on its own, then the way from a file on disk through ThemeWatch to the
// application's palette.
TEST(TrayIconTest, AKdeColourSchemeSwitchWhileRunningReachesTheApplicationsPalette) {
    const QByteArray breezeDark = "[Colors:Window]\nBackgroundNormal=32,35,38\n"
                                  "ForegroundNormal=252,252,252\n"
                                  "[Colors:View]\nBackgroundNormal=20,22,24\n"
                                  "ForegroundNormal=252,252,252\nForegroundInactive=161,169,177\n";
    const QPalette saved = QApplication::palette();
    // Without a window group there is no palette at all, rather than one with only the view
    // colours changed.
    EXPECT_FALSE(KdeColors::palette("[Colors:View]\nBackgroundNormal=1,2,3\n", saved));
    const std::optional<QPalette> parsed = KdeColors::palette(breezeDark, saved);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->color(QPalette::Window), QColor(32, 35, 38));
    EXPECT_EQ(parsed->color(QPalette::WindowText), QColor(252, 252, 252));
    EXPECT_EQ(parsed->color(QPalette::Base), QColor(20, 22, 24));
    EXPECT_EQ(parsed->color(QPalette::PlaceholderText), QColor(161, 169, 177));
    // Roles the scheme leaves out keep the palette's.
    EXPECT_EQ(parsed->color(QPalette::Highlight), saved.color(QPalette::Highlight));

    // Set before the watch is built, so that it finds a KDE session from its constructor on.
    const test::ScopedEnv session("KDE_FULL_SESSION", "true");
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/kdeglobals");
    // The watch has to start with no file there: this way the test shows that a scheme file which
    // only appears later is noticed as well.
    QFile::remove(path);
    ThemeWatch watch;
    int changes = 0;
    QObject::connect(&watch, &ThemeWatch::changed, [&] { ++changes; });
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(breezeDark);
    // QFile buffers what is written, so the full text is on disk only after this.
    file.close();
    // The file notice arrives through the event loop, which waitFor() keeps running.
    EXPECT_TRUE(test::waitFor(
        [] { return QApplication::palette().color(QPalette::Window) == QColor(32, 35, 38); }));
    // No exact count, because creating the file and filling it can be noticed separately.
    EXPECT_GT(changes, 0);
    // No event loop runs after this, so the watch does not react to the removal and the palette
    // restored next stays in place.
    QFile::remove(path);
    QApplication::setPalette(saved);
}

} // namespace
} // namespace qm
