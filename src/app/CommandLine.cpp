#include "app/CommandLine.h"

#include "app/TitlePrinter.h"
#include "platform/core/ApplicationInfo.h"
#include "platform/core/Translations.h"

#include <QCoreApplication>
#include <cstdio>

namespace qm {
namespace {

void write(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

CommandLine misuse(QString error) {
    CommandLine command;
    command.action = CommandLine::Action::misuse;
    command.error = std::move(error);
    return command;
}

} // namespace

CommandLine CommandLine::parse(const QStringList& arguments) {
    CommandLine command;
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
            if (equals < 0 && i + 1 == arguments.size())
                return misuse(
                    QCoreApplication::translate("CommandLine", "%1 needs a name").arg(argument));
            if (counterGiven)
                return misuse(
                    QCoreApplication::translate("CommandLine", "%1 can be given only once")
                        .arg(QStringLiteral("--counter")));
            counterGiven = true;
            auto checked = Counter::named(equals >= 0 ? argument.mid(equals + 1) : arguments[++i]);
            if (!checked.counter)
                return misuse(checked.error);
            command.counter = *checked.counter;
            continue;
        }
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
    if (command.replace && command.action != Action::run)
        return misuse(QCoreApplication::translate(
            "CommandLine", "--replace cannot be combined with another option"));
    if (command.autostart && command.action != Action::run)
        return misuse(
            QCoreApplication::translate("CommandLine", "%1 cannot be combined with another option")
                .arg(QStringLiteral("--autostart")));
    return command;
}

CommandLine CommandLine::parse(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return parse(arguments);
}

QString CommandLine::usageText() {
    return QCoreApplication::translate(
        "CommandLine",
        "Usage: quillmark [--print[=json]] [--replace] [--counter NAME] [--help] [--version]\n");
}

QString CommandLine::helpText() {
    return usageText() +
           QCoreApplication::translate(
               "CommandLine",
               "Shows how many days have passed since a date you pick, in your desktop's tray.\n"
               "\n"
               "Options:\n"
               "  --print        print the current title once and exit\n"
               "  --print=json   print it as one JSON object for waybar's custom module and exit\n"
               "  --replace      take over from a running instance instead of opening its panel\n"
               "  --counter NAME keep the separate count called NAME, with its own date and item\n"
               "  -h, --help     show this help and exit\n"
               "  -v, --version  show the version and build number and exit\n");
}

QString CommandLine::versionText(const ApplicationInfo& info) {
    return QCoreApplication::translate("CommandLine", "Quillmark %1 (build %2)\n")
        .arg(info.marketingVersion().value_or(QStringLiteral("?")),
             info.buildNumberText().value_or(QStringLiteral("?")));
}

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
        const TitlePrinter printer(
            Settings::Environment{environment.clock, environment.preferences});
        write(stdout, action == Action::print ? printer.text() : printer.json());
        return 0;
    }
    case Action::misuse:
        // Said again now that the user's language is loaded.
        write(stderr,
              QStringLiteral("quillmark: ") + parse(argc, argv).error + u'\n' + usageText());
        return 2;
    }
    return 2;
}

} // namespace qm
