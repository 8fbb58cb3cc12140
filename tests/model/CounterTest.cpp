/*
 * Checks how a Counter turns one name into the paths, ids, arguments and texts that keep it apart
 * from other counters. A default-constructed Counter uses the bare quillmark names; Counter::named
 * takes a typed name and gives either a counter or the text of a refusal. The tests first pin the
 * default's names, then show that different names share nothing, then feed in names that must be
 * changed or refused. The result for a name can depend on the counter folders already on disk, so
 * tests that rely on this work in a temporary config home.
 */
#include "model/Counter.h"

#include "TempDir.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace qm;

TEST(Counter, TheDefaultKeepsTheNamesItAlwaysHad) {
    test::TempConfigHome home;
    const Counter counter;
    EXPECT_TRUE(counter.isDefault());
    // The default's file lies directly in quillmark, not under counters/ as for a named counter.
    EXPECT_EQ(counter.preferencesPath(),
              home.path() + QStringLiteral("/quillmark/preferences.json"));
    EXPECT_EQ(counter.instanceName(QStringLiteral("app.quillmark.Quillmark")),
              QStringLiteral("app.quillmark.Quillmark"));
    EXPECT_EQ(counter.itemId(), QStringLiteral("quillmark"));
    EXPECT_EQ(counter.autostartFileName(), QStringLiteral("quillmark.desktop"));
    // No arguments: a start without --counter means the default.
    EXPECT_TRUE(counter.arguments().isEmpty());
    EXPECT_EQ(counter.titled(QStringLiteral("12 days")), QStringLiteral("12 days"));
    EXPECT_EQ(counter.programName(), QStringLiteral("Quillmark"));
}

TEST(Counter, EachNameHasItsOwnFolderBusNameItemAndLoginEntry) {
    test::TempConfigHome home;
    // A bus name element: letters, digits, "_" and "-", never a digit first; 255 at most.
    const QRegularExpression busName(
        QStringLiteral("^[A-Za-z_-][A-Za-z0-9_-]*(\\.[A-Za-z_-][A-Za-z0-9_-]*)+$"));
    // Sets drop duplicates, so two names that gave the same value would leave a set smaller than
    // the list of names.
    QSet<QString> instances, items, entries;
    // "Work" and "work" stay two counters here because neither has a folder yet; an existing Work
    // folder would claim both. The 64 letters ä are the longest name by characters, at 128 bytes
    // in UTF-8. The last name holds a leading dash, a space, a dollar and a percent sign, which
    // must come through unchanged in the path and the arguments.
    const QStringList names{QStringLiteral("Work"),
                            QStringLiteral("work"),
                            QStringLiteral("Nichtraucher \U0001F6AD"),
                            QStringLiteral("禁煙"),
                            QString(64, QChar(u'\u00e4')),
                            QStringLiteral("-x $HOME %1")};
    for (const QString& name : names) {
        const auto checked = Counter::named(name);
        // An assertion that ends the test, since the next line dereferences the counter.
        ASSERT_TRUE(checked.counter) << name.toStdString();
        const Counter& counter = *checked.counter;
        EXPECT_EQ(counter.name(), name);
        EXPECT_EQ(counter.preferencesPath(), home.path() + QStringLiteral("/quillmark/counters/") +
                                                 name + QStringLiteral("/preferences.json"));
        const QString instance = counter.instanceName(QStringLiteral("app.quillmark.Quillmark"));
        EXPECT_TRUE(busName.match(instance).hasMatch() && instance.size() <= 255)
            << instance.toStdString();
        EXPECT_EQ(counter.arguments(), (QStringList{QStringLiteral("--counter"), name}));
        EXPECT_EQ(counter.titled(QStringLiteral("12 days")), name + QStringLiteral(": 12 days"));
        EXPECT_EQ(counter.programName(), QStringLiteral("Quillmark (") + name + u')');
        instances.insert(instance);
        items.insert(counter.itemId());
        entries.insert(counter.autostartFileName());
    }
    for (const auto* set : {&instances, &items, &entries})
        EXPECT_EQ(set->size(), names.size());
    // A named counter must not answer to the default's bus name or overwrite its login entry.
    EXPECT_FALSE(instances.contains(QStringLiteral("app.quillmark.Quillmark")));
    EXPECT_FALSE(entries.contains(QStringLiteral("quillmark.desktop")));
}

TEST(Counter, ANameIsTrimmedAndOneThatCouldEscapeItsFolderIsRefused) {
    EXPECT_EQ(Counter::named(QStringLiteral("  Work\t")).counter->name(), QStringLiteral("Work"));
    // Blank names, dots, separators, control characters and names that are too long. 65 characters
    // is one more than the 64 accepted above.
    const QString refused[] = {
        QString(),
        QStringLiteral("  "),
        QStringLiteral("."),
        QStringLiteral(".."),
        QStringLiteral("../x"),
        QStringLiteral("a/b"),
        QStringLiteral("/"),
        QStringLiteral("a\nb"),
        QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"),
        QStringLiteral("a\u2028b"),
        QString(65, QChar(u'x')),
        // 64 characters, but 256 bytes: more than a folder name holds.
        QStringLiteral("\U0001F6AD").repeated(64),
    };
    for (const QString& name : refused) {
        const auto checked = Counter::named(name);
        EXPECT_FALSE(checked.counter) << name.toStdString();
        // A refusal comes with a text, so a caller has something to show.
        EXPECT_FALSE(checked.error.isEmpty()) << name.toStdString();
    }
}

TEST(Counter, NamesThatLookAlikeAreOneCounterOrRefusedEachWithItsOwnReason) {
    test::TempConfigHome home;
    // With this folder on disk, "work" below must lead to the counter "Work" rather than to a
    // second one.
    QDir().mkpath(home.path() + QStringLiteral("/quillmark/counters/Work"));
    // The single code point é; the first case spells it as e and a combining accent and must give
    // this same name.
    const QString composed = QStringLiteral("caf\u00e9");
    const struct {
        const char* what;
        QString name;
        QString counter;              // the counter it gives; empty: refused
        const char* reason = nullptr; // a word the refusal holds
    } cases[] = {
        {"decomposed", QStringLiteral("cafe\u0301"), composed},
        {"composed", composed, composed},
        {"another case of an existing counter", QStringLiteral("work"), QStringLiteral("Work")},
        {"another case of no existing counter", QStringLiteral("HOME"), QStringLiteral("HOME")},
        // Each a letter and a mark with no composed form: 64 characters, 128 code points.
        {"64 letters with marks", QStringLiteral("g\u0308").repeated(64),
         QStringLiteral("g\u0308").repeated(64)},
        {"64 emoji with skin tones",
         QStringLiteral("\U0001F44D\U0001F3FD").repeated(64),
         {},
         "bytes"},
        {"bytes that were not UTF-8", QStringLiteral("x\uFFFD"), {}, "UTF-8"},
        {"a zero-width space", QStringLiteral("Wo\u200Brk"), {}, "formatting"},
        {"a right-to-left override", QStringLiteral("\u202Ekrow"), {}, "formatting"},
        {"a directional isolate", QStringLiteral("a\u2067b\u2069"), {}, "formatting"},
        {"65 characters", QString(65, QChar(u'x')), {}, "characters"},
        {"64 characters in 256 bytes", QStringLiteral("\U0001F6AD").repeated(64), {}, "bytes"},
    };
    // Length has two limits with separate reasons. 64 times g with a mark is 192 bytes and passes;
    // 64 emoji with skin tones also count as 64 characters but take 512 bytes, so the refusal must
    // speak of bytes, not characters.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto checked = Counter::named(c.name);
        if (c.counter.isEmpty()) {
            EXPECT_FALSE(checked.counter);
            EXPECT_TRUE(checked.error.contains(QLatin1String(c.reason)))
                << checked.error.toStdString();
        } else {
            ASSERT_TRUE(checked.counter) << checked.error.toStdString();
            EXPECT_EQ(checked.counter->name(), c.counter);
        }
    }
}
