#pragma once

#include "model/Counter.h"
#include "platform/core/Preferences.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace qm {

class ApplicationInfo;
class Clock;

// What the program was asked to do on its command line.
struct CommandLine {
    enum class Action {
        run,       // the tray item
        help,      // --help
        version,   // --version
        print,     // --print: the title once
        printJson, // --print=json: the title for waybar's custom module
        misuse     // an option it does not know: usage on stderr, status 2
    };

    Action action = Action::run;
    bool replace = false; // --replace: take over from a running instance
    // --follow, with --print: a line at once and one more each time the title changes
    bool follow = false;
    QString error; // what was wrong, for misuse
    // --autostart: started by the session as the login item (the entry's Exec says so)
    bool autostart = false;
    // --counter NAME: the named counter instead of the default one
    Counter counter;

    // `arguments` without the program's name.
    static CommandLine parse(const QStringList& arguments);
    static CommandLine parse(int argc, char** argv);

    // What the actions other than run read: the printed title counts from the
    // stored start date up to the clock's now.
    struct Environment {
        const Clock& clock;
        const ApplicationInfo& info;
        std::function<Preferences()> preferences;
    };

    static QString helpText();
    static QString versionText(const ApplicationInfo& info);
    static QString usageText();

    // Carries out every action but run; returns the exit status.
    int execute(int argc, char** argv, const Environment& environment) const;

private:
    // --print --follow: runs until the output closes (status 0) or fails (1).
    int followTitle(bool json, const Environment& environment) const;
    // The bus name the running instance of this counter holds.
    QString instanceService(const Environment& environment) const;
};

} // namespace qm
