#include "app/TrayMenu.h"

#include "model/Settings.h"
#include "platform/login/LoginItemService.h"
#include "platform/system/UrlOpener.h"
#include "update/FeedText.h"
#include "update/UpdateChecker.h"

#include <QCoreApplication>
#include <utility>

namespace qm {
namespace {

// A menu entry is one short line: a long version from the feed is cut.
QString shortened(const QString& text) {
    constexpr qsizetype longest = 32;
    return text.size() <= longest ? text : text.left(longest - 1) + QChar(u'\u2026');
}

} // namespace

TrayMenu::TrayMenu(Services services) : services_(std::move(services)) {}

StatusMenu TrayMenu::entries() const {
    Settings& settings = services_.settings;
    const UpdateChecker::State& update = services_.updater.state();
    const QString title = services_.counter.titled(settings.label());
    StatusMenu menu{MenuEntry::text(QStringLiteral("title"),
                                    update.offer() ? title + QStringLiteral(" \u25CF") : title)};
    if (settings.startDate()) {
        menu.push_back(MenuEntry::text(QStringLiteral("since"), settings.sinceText()));
        menu.push_back(MenuEntry::text(QStringLiteral("breakdown"), settings.breakdown()));
    }
    menu.push_back(MenuEntry::separator(QStringLiteral("separator")));
    if (settings.startDate()) {
        // Each choice reads as the bar would show the count now.
        menu.push_back(MenuEntry::text(QStringLiteral("showInBar"),
                                       QCoreApplication::translate("StatusMenu", "Show in bar")));
        using Form = Settings::BarForm;
        for (const auto& [form, key] :
             {std::pair{Form::days, "barDays"}, std::pair{Form::weeksAndDays, "barWeeksAndDays"},
              std::pair{Form::yearsMonthsDays, "barYearsMonthsDays"}})
            menu.push_back(MenuEntry::choice(
                QString::fromLatin1(key), settings.barLabel(form), settings.barForm() == form,
                [&settings = services_.settings, form = form] { settings.setBarForm(form); }));
        menu.push_back(MenuEntry::separator(QStringLiteral("separator")));
    }
    menu.push_back(MenuEntry::command(
        QStringLiteral("date"),
        settings.startDate() ? QCoreApplication::translate("StatusMenu", "Change start date\u2026")
                             : QCoreApplication::translate("StatusMenu", "Set start date\u2026"),
        services_.openPanel));
    if (services_.newCounter)
        menu.push_back(MenuEntry::command(
            QStringLiteral("newCounter"),
            QCoreApplication::translate("StatusMenu", "New counter\u2026"), services_.newCounter));
    LoginItemService& loginItem = services_.loginItem;
    menu.push_back(MenuEntry::toggle(
        QStringLiteral("login"), QCoreApplication::translate("StatusMenu", "Open at login"),
        loginItem.status() == LoginItemService::Status::enabled,
        [&loginItem, switched = services_.loginItemSwitched] {
            if (loginItem.status() == LoginItemService::Status::enabled)
                loginItem.unregisterApp();
            else
                loginItem.registerApp();
            // Whatever came of it, the entry shows what the service now reports.
            switched();
        }));
    if (settings.startDate())
        menu.push_back(MenuEntry::toggle(
            QStringLiteral("milestones"),
            QCoreApplication::translate("StatusMenu", "Tell me at milestones"),
            settings.milestoneAlerts(),
            [&settings] { settings.setMilestoneAlerts(!settings.milestoneAlerts()); }));
    UpdateChecker& updater = services_.updater;
    menu.push_back(MenuEntry::command(
        QStringLiteral("check"), QCoreApplication::translate("StatusMenu", "Check for updates"),
        [&updater] { updater.check(true); },
        update.kind() != UpdateChecker::State::Case::checking));
    if (update.offer())
        menu.push_back(MenuEntry::command(
            QStringLiteral("download"),
            QCoreApplication::translate("StatusMenu", "Download version %1")
                .arg(isolated(shortened(feedTextOnOneLine(update.offer()->version)))),
            [&opener = services_.opener, url = update.offer()->url] { opener.open(url); }));
    menu.push_back(MenuEntry::separator(QStringLiteral("separator")));
    menu.push_back(MenuEntry::command(QStringLiteral("quit"),
                                      QCoreApplication::translate("StatusMenu", "Quit Quillmark"),
                                      services_.quit));
    return menu;
}

} // namespace qm
