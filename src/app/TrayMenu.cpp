#include "app/TrayMenu.h"

#include "model/Settings.h"
#include "platform/login/LoginItemService.h"
#include "platform/system/UrlOpener.h"
#include "update/FeedText.h"
#include "update/UpdateChecker.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <algorithm>
#include <utility>
#include <vector>

namespace qm {
namespace {

// A menu entry is one short line: a long version from the feed is cut.
QString shortened(const QString& text) {
    // The ellipsis counts towards the limit: a text of 40 characters becomes its first 31 plus the
    // ellipsis, 32 in all, while one of exactly 32 stays whole.
    constexpr qsizetype longest = 32;
    return text.size() <= longest ? text : text.left(longest - 1) + QChar(u'\u2026');
}

// A text as it reads, without the marks that only set its direction.
QString asRead(QString text) {
    static const QRegularExpression marks(QStringLiteral("[\u061C\u200E\u200F\u2066-\u2069]"));
    return text.remove(marks);
}

// "Show in bar" and its choices, each as the bar would show the count now. Forms
// that read the same now (weeks and days before the 7th day) are one choice,
// picked for either of them; with nothing to choose (no start date, or one
// still to come) there is none. Only a host that shows the label shows them.
StatusMenu barChoices(Settings& settings) {
    using Form = Settings::BarForm;
    struct Choice {
        const char* key;
        QString label;
        std::vector<Form> forms;
    };
    std::vector<Choice> choices;
    for (const auto& [form, key] :
         {std::pair{Form::days, "barDays"}, std::pair{Form::weeksAndDays, "barWeeksAndDays"},
          std::pair{Form::yearsMonthsDays, "barYearsMonthsDays"}}) {
        const QString label = settings.barLabel(form);
        const auto same = std::ranges::find_if(
            choices, [&](const Choice& choice) { return asRead(choice.label) == asRead(label); });
        if (same != choices.end())
            same->forms.push_back(form);
        else
            choices.push_back({key, label, {form}});
    }
    if (choices.size() < 2)
        return {};
    StatusMenu menu{MenuEntry::text(QStringLiteral("showInBar"),
                                    QCoreApplication::translate("StatusMenu", "Show in bar"))};
    for (const Choice& choice : choices)
        // Picking the choice that is shown keeps the form that is stored.
        menu.push_back(MenuEntry::choice(
            QString::fromLatin1(choice.key), choice.label,
            std::ranges::find(choice.forms, settings.barForm()) != choice.forms.end(),
            [&settings, forms = choice.forms] {
                if (std::ranges::find(forms, settings.barForm()) == forms.end())
                    settings.setBarForm(forms.front());
            }));
    menu.push_back(MenuEntry::separator(QStringLiteral("separator")));
    for (MenuEntry& entry : menu)
        entry.needsLabel = true;
    return menu;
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
    for (MenuEntry& entry : barChoices(settings))
        menu.push_back(std::move(entry));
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
