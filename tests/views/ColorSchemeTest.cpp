// The desktop's light or dark preference, read from a settings portal on a
// private bus that speaks org.freedesktop.portal.Settings, or from GNOME's key
// where no portal answers, and the colours the program's windows take from it.
// GLib's headers first: Qt's keywords clash with their members.
// clang-format off
#include <gio/gio.h>
// clang-format on

#include "Contrast.h"
#include "PrivateBus.h"
#include "platform/events/ColorSchemeSource.h"
#include "platform/events/GnomeSetting.h"
#include "platform/tray/SchemePalette.h"
#include "views/MonthGrid.h"
#include "views/ViewStyle.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QHash>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using namespace qm;
using qm::test::contrast;
using namespace Qt::StringLiterals;

namespace {

// GNOME's settings live in this process only: a test never touches the user's.
const bool inMemorySettings = qputenv("GSETTINGS_BACKEND", "memory");

// SetUp() registers the fake portal under this name and path, and announce() sends its signals
// from the same path and interface.
const QString portalService = u"org.freedesktop.portal.Desktop"_s;
const QString portalPath = u"/org/freedesktop/portal/desktop"_s;
const QString settingsInterface = u"org.freedesktop.portal.Settings"_s;

// xdg-desktop-portal's Settings: ReadOne (version 2), or only the older Read,
// whose value comes wrapped in one more variant.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Unsigned, so that it travels as D-Bus type u. The tests use 1 for dark, 2 for light and 0
    // for no preference.
    QVariant colorScheme = 0u;
    // When false, ReadOne answers with UnknownMethod and the preference can be had through Read
    // alone.
    bool hasReadOne = true;
    bool silent = false;

public slots:
    // The slots are exported under their own names, so ReadOne and Read are the D-Bus method names
    // and keep their capitals. After setDelayedReply() or sendErrorReply() Qt drops the returned
    // value, so the empty one never goes out as an answer.
    QDBusVariant ReadOne(const QString& group, const QString& key) {
        if (silent) {
            // Hung: the question is taken and never answered.
            setDelayedReply(true);
            return {};
        }
        if (!hasReadOne) {
            sendErrorReply(QDBusError::UnknownMethod, u"No such method 'ReadOne'"_s);
            return {};
        }
        return value(group, key);
    }
    // value() already gives a variant, and this puts it inside another: 1 arrives as a variant
    // holding a variant holding 1. For an unknown key the error has been sent by then and the
    // wrapped result is dropped.
    QDBusVariant Read(const QString& group, const QString& key) {
        return QDBusVariant(QVariant::fromValue(value(group, key)));
    }

private:
    QDBusVariant value(const QString& group, const QString& key) {
        if (group != u"org.freedesktop.appearance"_s || key != u"color-scheme"_s) {
            sendErrorReply(u"org.freedesktop.portal.Error.NotFound"_s,
                           u"Requested setting not found"_s);
            return {};
        }
        return QDBusVariant(colorScheme);
    }
};

// Gives a test a private bus with the fake portal on a connection of its own, and an application
// palette with known light colours. A test sets the portal's fields first, then builds a
// ColorSchemeSource on bus.connection() and starts it. Answers and signals cross the bus, so
// results are awaited with waitFor() and not read at once.
class ColorSchemeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.isRunning());
        portalBus = bus.connect(u"portal"_s);
        // The object is there before the name is claimed, so a client that sees the service can
        // already call it.
        ASSERT_TRUE(portalBus.registerObject(portalPath, &portal, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(portalBus.registerService(portalService));
        // The application palette is shared by the whole process; TearDown() puts this one back
        // for the tests that follow.
        saved = QApplication::palette();
        QApplication::setPalette(light());
    }
    void TearDown() override { QApplication::setPalette(saved); }

    static QPalette light() {
        QPalette palette(QColor(0xef, 0xef, 0xef));
        palette.setColor(QPalette::WindowText, QColor(0x23, 0x26, 0x29));
        palette.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
        return palette;
    }

    void announce(const QString& group, const QString& key, const QVariant& value) {
        QDBusMessage signal =
            QDBusMessage::createSignal(portalPath, settingsInterface, u"SettingChanged"_s);
        // The extra QDBusVariant makes the third argument a D-Bus variant, whatever type it holds,
        // next to the two strings. send() does not wait for a receiver, so callers have to wait
        // for the effect.
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        ASSERT_TRUE(portalBus.send(signal));
    }

    static QColor window() { return QApplication::palette().color(QPalette::Window); }

    // Declared first and so destroyed last, after the portal object and the connection that use
    // it.
    test::PrivateBus bus;
    // QDBusConnection has no default constructor; a name without a connection behind it gives a
    // disconnected one, which SetUp() replaces.
    QDBusConnection portalBus{u"none"_s};
    FakePortal portal;
    QPalette saved;
};

TEST_F(ColorSchemeTest, TheStartingPreferenceComesFromWhicheverReadThePortalHas) {
    const struct {
        const char* name;
        uint value;
        bool hasReadOne;
        ColorScheme expected;
    } cases[] = {
        {"dark", 1, true, ColorScheme::dark},
        {"light", 2, true, ColorScheme::light},
        {"dark through the older Read", 1, false, ColorScheme::dark},
        {"light through the older Read", 2, false, ColorScheme::light},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        portal.colorScheme = c.value;
        portal.hasReadOne = c.hasReadOne;
        // A new source for each case, so that the value comes from the first read and not from a
        // change signal.
        ColorSchemeSource source(bus.connection());
        source.start();
        EXPECT_TRUE(test::waitFor([&] { return source.current() == c.expected; }));
    }
}

TEST_F(ColorSchemeTest, ValuesThatAreNoChoiceMeanNoPreference) {
    // In turn: the portal's own "no preference", a number outside the known choices, a string
    // where a number belongs, and no value at all.
    for (const QVariant& value : {QVariant(0u), QVariant(7u), QVariant(u"1"_s), QVariant()})
        EXPECT_EQ(ColorSchemeSource::fromPortalValue(value), ColorScheme::noPreference)
            << value.toString().toStdString();
    // A variant inside the value is unwrapped, which the nested answer of the older Read needs.
    EXPECT_EQ(ColorSchemeSource::fromPortalValue(QVariant::fromValue(QDBusVariant(1u))),
              ColorScheme::dark);
}

TEST_F(ColorSchemeTest, WindowsTurnDarkAndBackAsTheDesktopSwitchesLive) {
    portal.colorScheme = 2u;
    ColorSchemeSource source(bus.connection());
    // Built before start(), so that it is in place when the first answer arrives, and after the
    // source, so that it is destroyed before it.
    const SchemePalette palette(source);
    source.start();
    ASSERT_TRUE(test::waitFor([&] { return source.current() == ColorScheme::light; }));
    EXPECT_TRUE(SchemePalette::isLight(QApplication::palette()));

    announce(u"org.freedesktop.appearance"_s, u"color-scheme"_s, 1u);
    ASSERT_TRUE(test::waitFor([&] { return !SchemePalette::isLight(QApplication::palette()); }));
    EXPECT_EQ(window(), SchemePalette::dark().color(QPalette::Window));

    // Another setting, or a value of the wrong type, changes nothing; no preference
    // gives the toolkit's colours back.
    announce(u"org.gnome.desktop.interface"_s, u"color-scheme"_s, 2u);
    announce(u"org.freedesktop.appearance"_s, u"accent-color"_s, 2u);
    // D-Bus keeps the order of one sender's signals, so once this 0 has taken effect the two
    // before it have been delivered too.
    announce(u"org.freedesktop.appearance"_s, u"color-scheme"_s, 0u);
    ASSERT_TRUE(test::waitFor([&] { return source.current() == ColorScheme::noPreference; }));
    EXPECT_EQ(window(), light().color(QPalette::Window));

    // Older GTK backends announce the change under GNOME's key alone.
    announce(u"org.gnome.desktop.interface"_s, u"color-scheme"_s, u"prefer-dark"_s);
    ASSERT_TRUE(test::waitFor([&] { return source.current() == ColorScheme::dark; }));
    EXPECT_EQ(window(), SchemePalette::dark().color(QPalette::Window));
    announce(u"org.gnome.desktop.interface"_s, u"color-scheme"_s, u"default"_s);
    ASSERT_TRUE(test::waitFor([&] { return source.current() == ColorScheme::noPreference; }));
    EXPECT_EQ(window(), light().color(QPalette::Window));
}

TEST_F(ColorSchemeTest, ADarkPaletteFromTheDesktopItselfIsLeftAlone) {
    QPalette breezeDark(QColor(0x31, 0x36, 0x3b));
    breezeDark.setColor(QPalette::Window, QColor(0x20, 0x23, 0x26));
    // Has to come before the SchemePalette is built, which then finds an application palette that
    // is already dark.
    QApplication::setPalette(breezeDark);
    portal.colorScheme = 1u;
    ColorSchemeSource source(bus.connection());
    const SchemePalette palette(source);
    source.start();
    // Waiting for the preference to arrive gives the next check its meaning; before that, the
    // window colour would be unchanged in any case.
    ASSERT_TRUE(test::waitFor([&] { return source.current() == ColorScheme::dark; }));
    EXPECT_EQ(window(), QColor(0x20, 0x23, 0x26));
}

// GNOME's key, written as gsettings would; false where this system lacks the schema.
bool setGnomeScheme(const char* value) {
    // g_settings_new() ends the process when the schema is not installed, and so does setting a
    // key the schema lacks. Both are therefore looked up first. The default source is borrowed,
    // while the schema found is a reference to give back, which happens before either later
    // return.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE)
               : nullptr;
    if (!schema)
        return false;
    const bool hasKey = g_settings_schema_has_key(schema, "color-scheme");
    g_settings_schema_unref(schema);
    if (!hasKey)
        return false;
    GSettings* settings = g_settings_new("org.gnome.desktop.interface");
    // GSettings objects in this process share the memory backend, so a source that follows the key
    // sees this write as a live change.
    g_settings_set_string(settings, "color-scheme", value);
    g_object_unref(settings);
    return true;
}

TEST_F(ColorSchemeTest, WithoutAnAnsweringPortalGnomesKeyDecidesAndIsFollowedLive) {
    // If the variable could not be set, the writes below might reach the user's real settings, so
    // the test stops here.
    ASSERT_TRUE(inMemorySettings);
    if (!setGnomeScheme("prefer-dark"))
        GTEST_SKIP() << "no org.gnome.desktop.interface color-scheme on this system";
    const test::PrivateBus withoutPortal;
    ASSERT_TRUE(withoutPortal.isRunning());
    for (const bool portalHangs : {false, true}) {
        SCOPED_TRACE(portalHangs ? "the portal never answers" : "no portal on the bus");
        // The round before ended on prefer-light, so the key is set again before the new source
        // reads it.
        ASSERT_TRUE(setGnomeScheme("prefer-dark"));
        portal.silent = portalHangs;
        // The first round uses a bus where nobody owns the portal's name. The second uses the
        // fixture's bus, where the name is owned but ReadOne does not reply, so the source has to
        // stop waiting for it.
        ColorSchemeSource source(portalHangs ? bus.connection() : withoutPortal.connection());
        const SchemePalette palette(source);
        source.start();
        ASSERT_TRUE(test::waitFor([&] { return source.current() == ColorScheme::dark; }));
        EXPECT_EQ(window(), SchemePalette::dark().color(QPalette::Window));

        ASSERT_TRUE(setGnomeScheme("default"));
        ASSERT_TRUE(test::waitFor([&] { return source.current() == ColorScheme::noPreference; }));
        EXPECT_EQ(window(), light().color(QPalette::Window));
        ASSERT_TRUE(setGnomeScheme("prefer-light"));
        EXPECT_TRUE(test::waitFor([&] { return source.current() == ColorScheme::light; }));
    }
    // The memory backend lasts as long as the process, so the key is put back for later tests.
    setGnomeScheme("default");
}

TEST(GnomeSettingTest, ASchemaOrKeyThisSystemLacksReadsAsNothing) {
    ASSERT_TRUE(inMemorySettings);
    for (const auto& [schema, key] : {std::pair{"org.example.NoSuchSchema", "color-scheme"},
                                      std::pair{"org.gnome.desktop.interface", "no-such-key"}}) {
        SCOPED_TRACE(schema);
        GnomeSetting setting(QString::fromLatin1(schema), QString::fromLatin1(key));
        // Subscribing must be harmless as well, since GLib would end the process over a missing
        // schema.
        setting.onChange([](const QString&) {});
        EXPECT_FALSE(setting.available());
        EXPECT_FALSE(setting.value().has_value());
    }
}

TEST(SchemePaletteTest, TextOnTheDarkPaletteReadsIncludingSecondaryLines) {
    // Each text colour is measured against the surface it is drawn on: Text and PlaceholderText on
    // Base, ButtonText on Button, the others on Window. Main text is held to 7.0, secondary and
    // placeholder text to the lower 4.5.
    const QPalette dark = SchemePalette::dark();
    const QColor window = dark.color(QPalette::Window);
    EXPECT_GE(contrast(dark.color(QPalette::WindowText), window), 7.0);
    EXPECT_GE(contrast(dark.color(QPalette::Text), dark.color(QPalette::Base)), 7.0);
    EXPECT_GE(contrast(dark.color(QPalette::ButtonText), dark.color(QPalette::Button)), 7.0);
    EXPECT_GE(contrast(style::secondaryTextColor(dark), window), 4.5);
    EXPECT_GE(contrast(dark.color(QPalette::PlaceholderText), dark.color(QPalette::Base)), 4.5);
}

// Grabs the days once with the focus on another widget and once with it on the grid; the pixels
// that differ are the focus mark. Its colour and size are then measured, so the test does not
// depend on how the mark is drawn.
TEST(FocusMark, TheFocusedDayCarriesARingThatReadsOnLightAndDark) {
    const struct {
        const char* name;
        QPalette palette;
    } cases[] = {{"light", QApplication::palette()}, {"dark", SchemePalette::dark()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* grid = new MonthGrid(&window);
        auto* other = new QPushButton(u"elsewhere"_s, &window);
        other->move(0, 260);
        window.setPalette(c.palette);
        // The selected day is also the one that gets the focus mark, so the ring is seen on the
        // highlight fill.
        grid->setSelectedDate(QDate(2026, 12, 10));
        grid->adjustSize();
        window.resize(grid->width(), 300);
        window.show();
        window.activateWindow();
        // Widgets in an inactive window do not get the keyboard focus, and both pictures would
        // then be the same.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QWidget* days = grid->dayView()->viewport();

        other->setFocus();
        QCoreApplication::processEvents();
        const QImage without = days->grab().toImage();
        grid->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        const QImage with = days->grab().toImage();
        ASSERT_EQ(without.size(), with.size());

        // What the focus adds: its commonest colour, and how many pixels take it.
        QHash<QRgb, int> added;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != without.pixel(x, y))
                    ++added[with.pixel(x, y)];
        ASSERT_FALSE(added.isEmpty()) << "focus changes nothing that shows";
        // A QHash iterator dereferences to its value, so max_element compares the pixel counts,
        // and key() gives the colour. The map must not be empty, or mark would be end().
        const auto mark = std::max_element(added.begin(), added.end());
        // For the size check: the outline of a 24 x 16 cell is 2 * (24 + 16) = 80 pixels, and at 2
        // px thick that makes 160. Blended edge pixels count under their own colours and do not
        // help to reach it.
        const QColor ring = QColor::fromRgb(mark.key());
        // At least a ring of 2 px round a cell of at least 24 x 16 px.
        EXPECT_GE(mark.value(), 2 * 2 * (24 + 16));
        // It reads against the days around and against the selected day's fill it lies on.
        EXPECT_GE(contrast(ring, c.palette.color(QPalette::Base)), 3.0);
        EXPECT_GE(contrast(ring, c.palette.color(QPalette::Highlight)), 3.0);
    }
}

} // namespace

#include "ColorSchemeTest.moc"
