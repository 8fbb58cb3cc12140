/*
 * Turns the program's arguments into one action with its flags, and carries out the actions that
 * need no display. Parsing reports every error as a misuse action with its text; execute then
 * creates a core application, loads the translations and returns the exit status. Printing once
 * asks the running instance over D-Bus for an offered version and writes a single title. Following
 * keeps an event loop going in which system events, the preferences file and the offer lead to new
 * lines, until a write fails or the reader goes away.
 */
#include "app/CommandLine.h"

#include "app/OfferWatch.h"
#include "app/TitleFollower.h"
#include "app/TitlePrinter.h"
#include "platform/core/ApplicationInfo.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Translations.h"
#include "platform/events/QtScheduler.h"
#include "platform/events/SystemEventSources.h"
#include "platform/instances/InstanceEndpoint.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace qm {
namespace {

// For messages and one-off output: a failed write goes unnoticed here, unlike in writeOut. Inside
// this namespace the name hides the system call, which is why writeOut spells it ::write.
void write(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// Starts from a fresh command, so a counter or flag parsed before the error is dropped.
CommandLine misuse(QString error) {
    CommandLine command;
    command.action = CommandLine::Action::misuse;
    command.error = std::move(error);
    return command;
}

// Writes all of `text` to standard output; false when it could not.
bool writeOut(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    qsizetype done = 0;
    // A pipe may take only part of the bytes: if 12 of 30 went out, the next call starts at byte
    // 12.
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.constData() + done,
                                  static_cast<size_t>(bytes.size() - done));
        // A signal came before anything was written, so the same piece is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        // Nothing may touch errno between here and the caller, as the failure callback in
        // followTitle reads it for its message.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Tells the main loop when the reader of a pipe or terminal on standard output
// goes away, which a program that writes once a day would otherwise learn only
// at its next line. It waits in poll() for nothing but that.
void watchForClosedOutput() {
    // Detached because poll() waits without a time limit: joining the thread at exit would hang
    // while the reader is still there.
    std::thread([] {
        // No events are asked for. poll() reports errors, hang-ups and invalid descriptors
        // regardless, and writability would only wake it at once.
        pollfd out{STDOUT_FILENO, 0, 0};
        while (::poll(&out, 1, -1) < 0 && errno == EINTR) {
        }
        if (out.revents & (POLLERR | POLLHUP | POLLNVAL))
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [] {
                    // Queued to the application object, so this runs in the main thread between
                    // other events and not in the polling one.
                    write(stderr,
                          QStringLiteral("quillmark: ") +
                              QCoreApplication::translate("CommandLine", "the output was closed") +
                              u'\n');
                    // A reader that left is a normal end, so the status is 0; a line that could
                    // not be written gives 1.
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
    }).detach();
}

// What the running instance offers of a newer build, asked once; empty where
// none runs or it does not answer at once.
QString offeredNow(const QString& service) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The name is checked first because a call to a name without an owner can make the bus start a
    // service for it.
    if (service.isEmpty() || !bus.isConnected() || !bus.interface() ||
        !bus.interface()->isServiceRegistered(service))
        return {};
    // Blocks for one second at most, so a hung instance delays the printed title but does not hold
    // it back.
    const QDBusMessage reply = bus.call(
        QDBusMessage::createMethodCall(service, QLatin1String(InstanceEndpoint::objectPath),
                                       QLatin1String(InstanceEndpoint::interfaceName),
                                       QStringLiteral("OfferedVersion")),
        QDBus::Block, 1000);
    // A timeout or an error reply ends up here as well, and the title is then printed without an
    // offer.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return {};
    return reply.arguments().first().toString();
}

} // namespace

// The bus name depends on the counter, so each named counter asks its own process for the offer. A
// missing bundle identifier is passed on as an empty string.
QString CommandLine::instanceService(const Environment& environment) const {
    return counter.instanceName(environment.info.bundleIdentifier().value_or(QString()));
}

// Runs until the loop is ended and returns the exit status. The callbacks below capture locals by
// reference, which holds because the loop runs inside this function.
int CommandLine::followTitle(bool json, const Environment& environment) const {
    // A closed pipe is an error to report, not a signal that ends the program.
    std::signal(SIGPIPE, SIG_IGN);
    const QString path = environment.preferences().path();
    const Clock& clock = environment.clock;
    QtScheduler scheduler(clock);
    NotificationCenter defaultCenter;
    NotificationCenter workspaceCenter;
    SystemEventSources events(scheduler, defaultCenter, workspaceCenter);
    int status = 0;
    // Breaks a circle: the watch needs a callback into the follower, while the follower's renderer
    // needs the watch. Until it is filled in below, changes of the offer are ignored.
    std::function<void()> offerChanged;
    const OfferWatch offer(QDBusConnection::sessionBus(), instanceService(environment),
                           [&offerChanged] {
                               if (offerChanged)
                                   offerChanged();
                           });
    TitleFollower follower(
        {scheduler, defaultCenter, workspaceCenter,
         [&clock, &path, &offer, json] {
             // Built anew for each rendering, with the preferences opened read-only from the path,
             // so each line reflects the file and the offer of that moment.
             const TitlePrinter printer(
                 Settings::Environment{clock, [&path] { return Preferences::readOnly(path); }},
                 offer.version());
             return json ? printer.json() : printer.text();
         },
         path, &writeOut,
         [&status] {
             // Saved first, since the translation and output calls below may overwrite errno.
             const int failure = errno;
             write(stderr,
                   QStringLiteral("quillmark: ") +
                       QCoreApplication::translate("CommandLine", "cannot write the title: %1")
                           .arg(QString::fromLocal8Bit(std::strerror(failure))) +
                       u'\n');
             // Kept besides the exit() call, which has no effect while the loop is not running:
             // the first line may already fail inside follower.start().
             status = 1;
             QCoreApplication::exit(1);
         }});
    events.start();
    follower.start();
    // Set only after the start, whose first rendering reads offer.version() by itself.
    offerChanged = [&follower] { follower.update(); };
    if (status != 0)
        return status;
    watchForClosedOutput();
    const int exited = QCoreApplication::exec();
    // A failed write decides the status even if the closed-output watch ended the loop with 0.
    return status != 0 ? status : exited;
}

// Stops at the first faulty argument. Rules between options are checked after the loop, so their
// order on the command line does not matter.
CommandLine CommandLine::parse(const QStringList& arguments) {
    CommandLine command;
    // Action::run doubles as "nothing chosen yet". Repeating an action is fine, but --help
    // --version is a misuse that names --version, and --print with --print=json conflicts too.
    const auto choose = [&command](Action chosen, const QString& argument) {
        // One action at a time; --replace goes with running only.
        if (command.action != Action::run && command.action != chosen) {
            command.action = Action::misuse;
            command.error = QCoreApplication::translate("CommandLine",
                                                        "%1 cannot be combined with another option")
                                .arg(argument);
            return false;
        }
        command.action = chosen;
        return true;
    };
    bool counterGiven = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        bool ok = true;
        if (argument == u"--counter" || argument.startsWith(u"--counter=")) {
            // --counter=NAME or --counter NAME
            const qsizetype equals = argument.indexOf(u'=');
            // Only the form without an equals sign can lack its value. For "--counter=" the empty
            // name goes to Counter::named to judge.
            if (equals < 0 && i + 1 == arguments.size())
                return misuse(
                    QCoreApplication::translate("CommandLine", "%1 needs a name").arg(argument));
            if (counterGiven)
                return misuse(
                    QCoreApplication::translate("CommandLine", "%1 can be given only once")
                        .arg(QStringLiteral("--counter")));
            counterGiven = true;
            // In "--counter=Work" the sign is at index 9 and the name starts at 10. The other form
            // consumes the next argument whatever it looks like, even one that starts with dashes.
            auto checked = Counter::named(equals >= 0 ? argument.mid(equals + 1) : arguments[++i]);
            if (!checked.counter)
                return misuse(checked.error);
            command.counter = *checked.counter;
            continue;
        }
        // The exact --print forms have to be tested before the "--print=" prefix further down,
        // which would report them as unknown formats.
        if (argument == u"--help" || argument == u"-h")
            ok = choose(Action::help, argument);
        else if (argument == u"--version" || argument == u"-v")
            ok = choose(Action::version, argument);
        else if (argument == u"--print" || argument == u"--print=text")
            ok = choose(Action::print, argument);
        else if (argument == u"--print=json")
            ok = choose(Action::printJson, argument);
        else if (argument == u"--replace")
            command.replace = true;
        else if (argument == u"--follow")
            command.follow = true;
        else if (argument == u"--autostart")
            command.autostart = true;
        else if (argument.startsWith(u"--print="))
            return misuse(
                QCoreApplication::translate("CommandLine", "unknown format in %1").arg(argument));
        else
            return misuse(
                QCoreApplication::translate("CommandLine", "unknown option %1").arg(argument));
        if (!ok)
            return command;
    }
    // Not routed through choose, because --replace is a flag and leaves the action at run: only
    // here is it known whether another action was given.
    if (command.replace && command.action != Action::run)
        return misuse(QCoreApplication::translate(
            "CommandLine", "--replace cannot be combined with another option"));
    if (command.follow && command.action != Action::print && command.action != Action::printJson)
        return misuse(QCoreApplication::translate("CommandLine",
                                                  "--follow goes with --print or --print=json"));
    if (command.autostart && command.action != Action::run)
        return misuse(
            QCoreApplication::translate("CommandLine", "%1 cannot be combined with another option")
                .arg(QStringLiteral("--autostart")));
    return command;
}

// Skips the program's name and decodes the rest from the locale's encoding. It can run before an
// application object exists; error texts then stay untranslated.
CommandLine CommandLine::parse(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return parse(arguments);
}

QString CommandLine::usageText() {
    return QCoreApplication::translate(
        "CommandLine",
        "Usage: quillmark [--print[=json] [--follow]] [--replace] [--counter NAME] [--help] "
        "[--version]\n");
}

// Relies on the usage text ending in a newline.
QString CommandLine::helpText() {
    return usageText() +
           QCoreApplication::translate(
               "CommandLine",
               "Shows how many days have passed since a date you pick, in your desktop's tray.\n"
               "\n"
               "Options:\n"
               "  --print        print the current title once and exit\n"
               "  --print=json   print it as one JSON object for waybar's custom module and exit\n"
               "  --follow       with --print: keep printing, one line each time the title "
               "changes\n"
               "  --replace      take over from a running instance instead of opening its panel\n"
               "  --counter NAME keep the separate count called NAME, with its own date and item\n"
               "  -h, --help     show this help and exit\n"
               "  -v, --version  show the version and build number and exit\n");
}

// Both values go in with one arg() call, so a percent sign in the first cannot be taken for the
// place of the second.
QString CommandLine::versionText(const ApplicationInfo& info) {
    return QCoreApplication::translate("CommandLine", "Quillmark %1 (build %2)\n")
        .arg(info.marketingVersion().value_or(QStringLiteral("?")),
             info.buildNumberText().value_or(QStringLiteral("?")));
}

// Creates its own application object for the length of the call. Qt allows one at a time, so the
// caller must not hold another, and for Action::run it is gone again on return.
int CommandLine::execute(int argc, char** argv, const Environment& environment) const {
    QCoreApplication app(argc, argv); // no display needed
    Translations::install();
    switch (action) {
    case Action::run:
        return 0;
    case Action::help:
        write(stdout, helpText());
        return 0;
    case Action::version:
        write(stdout, versionText(environment.info));
        return 0;
    case Action::print:
    case Action::printJson: {
        if (follow)
            return followTitle(action == Action::printJson, environment);
        // Asks for the offer once, before rendering; an empty answer means there is none to show.
        const TitlePrinter printer(
            Settings::Environment{environment.clock, environment.preferences},
            offeredNow(instanceService(environment)));
        write(stdout, action == Action::print ? printer.text() : printer.json());
        return 0;
    }
    case Action::misuse:
        // Said again now that the user's language is loaded.
        write(stderr,
              QStringLiteral("quillmark: ") + parse(argc, argv).error + u'\n' + usageText());
        // Differs from the 1 of a failed write, so a script can tell a wrong call from lost
        // output.
        return 2;
    }
    return 2;
}

} // namespace qm
