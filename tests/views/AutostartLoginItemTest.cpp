/*
 * Exercises the desktop entry that makes the program start at login, from how its Exec line is
 * escaped to what a real launcher makes of it. Tests that touch the disk work in a temporary
 * config home, created before the items so that their entry paths fall inside it. They drive an
 * item through register, status, renew and unregister, then check both the status it reports and
 * the bytes on disk. The item's calls return something that converts to true on failure, so
 * EXPECT_FALSE around them means success. One test goes further and runs a script through a
 * launcher, comparing the arguments that arrive.
 */
#include "platform/login/AutostartLoginItem.h"

#include "TempDir.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace qm;
using Status = LoginItemService::Status;

namespace {

// Creates the parent folders first: section() with 0 to -2 drops the last part, so "/a/b/c" gives
// "/a/b". A failed ASSERT_TRUE leaves only this helper, not the calling test. The file is flushed
// and closed on return, so callers can read or run it at once.
void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A file that can't be opened reads as empty, the same as an empty file; callers that care about
// the difference check existence themselves.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Two layers of escaping add up here. Quoting puts a backslash before a quote, backslash, dollar
// or backtick, and the entry's string syntax then doubles each backslash: a quote ends up behind
// two backslashes, and one backslash becomes four. A tab needs the string layer alone, so it
// becomes a single backslash and t. A percent sign is doubled because a lone one would begin a
// field code.
TEST(AutostartLoginItem, ExecQuotesThePathSoNothingInItIsInterpreted) {
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/usr/bin/quillmark", R"("/usr/bin/quillmark")"},
        {"/opt/My Apps/quillmark", R"("/opt/My Apps/quillmark")"},
        {R"(/a"b)", R"("/a\\"b")"},
        {R"(/a\b)", R"("/a\\\\b")"},
        {"/a$HOME", R"("/a\\$HOME")"},
        {"/a`id`", R"("/a\\`id\\`")"},
        {"/100%f/q", R"("/100%%f/q")"},
        {"/a\tb", R"("/a\tb")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AutostartLoginItem::execValue(QString::fromUtf8(c.path)),
                  QString::fromUtf8(c.exec))
            << c.path;
}

TEST(AutostartLoginItem, RegisterWritesTheEntryAndUnregisterRemovesIt) {
    test::TempConfigHome home;
    AutostartLoginItem item(QStringLiteral("/opt/Quill Mark/quillmark"));
    const QString entry = home.path() + QStringLiteral("/autostart/quillmark.desktop");
    EXPECT_EQ(item.entryPath(), entry);
    EXPECT_EQ(item.status(), Status::notRegistered);

    EXPECT_FALSE(item.registerApp());
    const QByteArray text = readFile(entry);
    // The line breaks around each text pin it to a whole line, so a longer key or value that
    // merely contains it does not match.
    for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nName=Quillmark\n",
                             // The session starts it as the login item: it waits for a tray unseen.
                             "\nExec=\"/opt/Quill Mark/quillmark\" --autostart\n",
                             "\nX-GNOME-Autostart-enabled=true\n"})
        EXPECT_TRUE(text.contains(line)) << line << text.toStdString();
    EXPECT_EQ(item.status(), Status::enabled);
    EXPECT_FALSE(item.registerApp()); // again: still one entry, still enabled
    EXPECT_EQ(QDir(home.path() + QStringLiteral("/autostart")).entryList(QDir::Files).size(), 1);

    EXPECT_FALSE(item.unregisterApp());
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_EQ(item.status(), Status::notRegistered);
    EXPECT_FALSE(item.unregisterApp()); // nothing left to remove is no failure
}

TEST(AutostartLoginItem, AnEntrySwitchedOffIsNotEnabledUntilRegisteredAgain) {
    // Either Hidden=true or X-GNOME-Autostart-enabled=false switches an entry off. The last row
    // has Hidden=true under another group, which says nothing about the entry itself.
    const struct {
        const char* text;
        Status status;
    } cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=quillmark\n", Status::enabled},
        {"[Desktop Entry]\nType=Application\nExec=quillmark\nHidden=true\n", Status::notRegistered},
        {"[Desktop Entry]\nExec=quillmark\nX-GNOME-Autostart-enabled=false\n",
         Status::notRegistered},
        {"[Desktop Entry]\nExec=quillmark\nHidden=false\n", Status::enabled},
        {"[Desktop Entry]\nExec=quillmark\n[Desktop Action x]\nHidden=true\n", Status::enabled},
    };
    for (const auto& c : cases) {
        test::TempConfigHome home;
        AutostartLoginItem item(QStringLiteral("/usr/bin/quillmark"));
        writeFile(item.entryPath(), c.text);
        EXPECT_EQ(item.status(), c.status) << c.text;
        // Registering has to replace what is there: if an old Hidden=true survived, the status
        // would stay notRegistered.
        EXPECT_FALSE(item.registerApp());
        EXPECT_EQ(item.status(), Status::enabled) << c.text;
    }
}

TEST(AutostartLoginItem, AnOlderEntryIsRenewedToSayItIsTheLoginStart) {
    // Only an entry that is switched on and lacks --autostart is rewritten. One the user switched
    // off stays off, one that already has the argument keeps even its different program path and
    // extra keys, and a missing entry is not created.
    const struct {
        const char* text; // nothing: no entry
        bool renewed;
    } cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=\"/usr/bin/quillmark\"\n", true},
        {"[Desktop Entry]\nExec=quillmark\nX-GNOME-Autostart-Delay=5\n", true},
        {"[Desktop Entry]\nExec=\"/usr/bin/quillmark\"\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=\"/opt/q\" --autostart\nX-GNOME-Autostart-Delay=5\n", false},
        {nullptr, false},
    };
    for (const auto& c : cases) {
        test::TempConfigHome home;
        AutostartLoginItem item(QStringLiteral("/usr/bin/quillmark"));
        if (c.text)
            writeFile(item.entryPath(), c.text);
        item.renewOlderEntry();
        const QByteArray text = readFile(item.entryPath());
        if (c.renewed)
            EXPECT_TRUE(text.contains("\nExec=\"/usr/bin/quillmark\" --autostart\n")) << c.text;
        else
            EXPECT_EQ(text, QByteArray(c.text)) << (c.text ? c.text : "no entry");
        // For the row without an entry both texts above are empty, so only this check would notice
        // an empty file being created.
        EXPECT_EQ(QFile::exists(item.entryPath()), c.text != nullptr);
    }
}

TEST(AutostartLoginItem, FailuresComeBackAsErrors) {
    {
        // A file where the autostart folder belongs (permissions would not stop root).
        test::TempConfigHome home;
        writeFile(home.path() + QStringLiteral("/autostart"), "not a folder");
        AutostartLoginItem item(QStringLiteral("/usr/bin/quillmark"));
        EXPECT_TRUE(item.registerApp());
        EXPECT_EQ(item.status(), Status::notRegistered);
        EXPECT_EQ(readFile(home.path() + QStringLiteral("/autostart")), "not a folder");
    }
    {
        // A folder, with something in it, where the entry belongs.
        test::TempConfigHome home;
        AutostartLoginItem item(QStringLiteral("/usr/bin/quillmark"));
        // Writing a file below the entry path turns that path itself into a folder, and its
        // content keeps a plain folder removal from succeeding.
        writeFile(item.entryPath() + QStringLiteral("/keep"), "x");
        EXPECT_TRUE(item.registerApp());
        EXPECT_TRUE(item.unregisterApp());
        EXPECT_EQ(item.status(), Status::notRegistered);
        EXPECT_EQ(readFile(item.entryPath() + QStringLiteral("/keep")), "x");
    }
}

TEST(AutostartLoginItem, TheDesktopsLauncherStartsExactlyThisProgram) {
    test::TempConfigHome home;
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    // No '%' here: GLib looks the program up before it undoes the doubled '%'.
    const QString dir = work.path() + QStringLiteral("/dir with \"quotes\" 'single' $HOME "
                                                     "`touch canary` back\\slash $(touch canary2)");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString program = dir + QStringLiteral("/quill mark;&|*#=\u00e9");
    // Kept outside the oddly named folder: the script puts this path in single quotes, which that
    // folder's own single quotes would end.
    const QString record = work.path() + QStringLiteral("/argv");
    // Writes the argument count, the path it was started by, and then each argument on its own
    // line.
    writeFile(program,
              "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$0\" \"$@\" > '" + record.toUtf8() + "'\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The default counter's entry, and a named counter's, whose name is passed on as it is.
    const QString name = QStringLiteral("Work \"$HOME\" `touch canary3` 100% \\n");
    const struct {
        AutostartLoginItem item;
        QStringList arguments;
    } cases[] = {
        {AutostartLoginItem(program), {}},
        {AutostartLoginItem(program, {QStringLiteral("quillmark-counter-x.desktop"),
                                      QStringLiteral("Quillmark (x)"),
                                      {QStringLiteral("--counter"), name}}),
         {QStringLiteral("--counter"), name}},
    };
    for (const auto& c : cases) {
        // Otherwise the wait below could be satisfied by the record of the case before.
        QFile::remove(record);
        AutostartLoginItem item = c.item;
        ASSERT_FALSE(item.registerApp());
        QProcess launcher;
        // A touch run by mistake from the path or name would leave its canary here, where the last
        // loop looks.
        launcher.setWorkingDirectory(work.path());
        launcher.start(QStringLiteral(LAUNCH_DESKTOP_ENTRY), {item.entryPath()});
        ASSERT_TRUE(launcher.waitForFinished(20000));
        ASSERT_EQ(launcher.exitCode(), 0) << launcher.readAllStandardError().toStdString();

        // The program records its arguments as it starts; told it is the login start.
        const QStringList arguments = QStringList{QStringLiteral("--autostart")} + c.arguments;
        // For the default entry this is 1, the program and --autostart; for the named counter it
        // is 3, the program, --autostart, --counter and the name.
        QByteArray expected = QByteArray::number(arguments.size()) + '\n' + program.toUtf8() + '\n';
        for (const QString& argument : arguments)
            expected += argument.toUtf8() + '\n';
        // The launcher may exit before the program has written its record, so poll until it is
        // long enough. On a timeout the comparison below fails and shows what did arrive.
        const QDeadlineTimer deadline(20000);
        while (readFile(record).size() < expected.size() && !deadline.hasExpired())
            QThread::msleep(20);
        EXPECT_EQ(readFile(record), expected);
    }
    for (const char* canary : {"/canary", "/canary2", "/canary3"})
        EXPECT_FALSE(QFile::exists(work.path() + QString::fromLatin1(canary))) << canary;
}

TEST(AutostartLoginItem, ACountersEntryStartsThatCounterBesideTheDefaultOne) {
    test::TempConfigHome home;
    AutostartLoginItem defaultItem(QStringLiteral("/usr/bin/quillmark"));
    AutostartLoginItem counterItem(
        QStringLiteral("/usr/bin/quillmark"),
        {QStringLiteral("quillmark-counter-1.desktop"),
         QStringLiteral("Quillmark (a\\b)"),
         {QStringLiteral("--counter"), QStringLiteral("Work \"$HOME\" 100%")}});
    EXPECT_FALSE(defaultItem.registerApp());
    EXPECT_FALSE(counterItem.registerApp());
    EXPECT_EQ(counterItem.status(), Status::enabled);
    const QByteArray text =
        readFile(home.path() + QStringLiteral("/autostart/quillmark-counter-1.desktop"));
    // The name gets only the string layer, so its one backslash becomes two, while the quoted
    // arguments get both layers and the doubled percent sign. The raw string opens and closes with
    // a line break, so it too matches a whole line.
    for (const char* line : {"\nName=Quillmark (a\\\\b)\n",
                             R"(
Exec="/usr/bin/quillmark" --autostart "--counter" "Work \\"\\$HOME\\" 100%%"
)"})
        EXPECT_TRUE(text.contains(line)) << line << text.toStdString();
    // An entry written with its arguments is no older entry to renew.
    const QByteArray before = text;
    counterItem.renewOlderEntry();
    EXPECT_EQ(readFile(counterItem.entryPath()), before);

    EXPECT_FALSE(counterItem.unregisterApp());
    EXPECT_EQ(counterItem.status(), Status::notRegistered);
    // Each item has its own file, so removing the counter's entry must leave the default one
    // registered.
    EXPECT_EQ(defaultItem.status(), Status::enabled);
}
