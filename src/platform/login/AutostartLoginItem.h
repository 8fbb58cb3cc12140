#pragma once

#include "platform/login/LoginItemService.h"

#include <QStringList>

namespace qm {

// A login item as an XDG autostart entry, $XDG_CONFIG_HOME/autostart/quillmark.desktop
// unless named otherwise. The folder is looked up anew at each call.
class AutostartLoginItem final : public LoginItemService {
public:
    struct Entry {
        QString fileName = QStringLiteral("quillmark.desktop");
        // Its Name, as menus and session settings list it.
        QString name = QStringLiteral("Quillmark");
        // Passed to the program after --autostart.
        QStringList arguments = {};
    };

    explicit AutostartLoginItem(QString programPath);
    AutostartLoginItem(QString programPath, Entry entry);

    Status status() const override;
    std::optional<LoginItemError> registerApp() override;
    std::optional<LoginItemError> unregisterApp() override;

    // An entry written by an earlier version starts the program without
    // --autostart: rewritten, so the program knows a login start. Anything
    // else, an entry switched off included, stays as it is.
    void renewOlderEntry();

    QString entryPath() const;
    // One word of an Exec value, the program or an argument, quoted and escaped
    // so that a desktop-entry parser gives back exactly that text.
    static QString execValue(const QString& program);

private:
    QString program_;
    Entry entry_;
};

} // namespace qm
