#pragma once

#include "model/Milestones.h"
#include "platform/core/Calendar.h"
#include "platform/core/Clock.h"
#include "platform/core/Date.h"
#include "platform/core/Observable.h"
#include "platform/core/Preferences.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace qm {

// What the program counts: the start date the user chose (kept in the
// preferences under "startDate") and today's calendar day, with every text
// derived from them. Main thread only.
class Settings final {
public:
    // What the bar shows of the count, kept under "showInBar": "days" (the
    // default, also for a missing or unknown value), "weeksAndDays" or
    // "yearsMonthsDays".
    enum class BarForm { days, weeksAndDays, yearsMonthsDays };

    struct Environment {
        const Clock& clock;
        // Fetched anew for every access.
        std::function<Preferences()> preferences;
        // Only reads the stored start date: nothing is ever written back.
        bool readOnly = false;
    };

    explicit Settings(Environment environment);
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    ObservableObjectPublisher& objectWillChange() { return objectWillChange_; }

    std::optional<Date> startDate() const { return startDate_.get(); }
    // Announces, stores, then writes the preferences: absent deletes the entry.
    // A date the calendar cannot place (Calendar::places) counts as absent.
    void setStartDate(std::optional<Date> date);

    // The first instant of the current day, as of the last updateToday().
    Date today() const { return today_.get(); }
    // Moves today to the current day; announces only when it changes. A start
    // date that could not be read at launch is read again here.
    void updateToday();

    // Whole calendar days from the start date's day to today; negative when the
    // start date lies ahead; 0 without a start date.
    std::int64_t daysElapsed() const;
    // "12 days", "1 day", "-1 day", "1,234 days" or "Set start date".
    QString label() const;
    BarForm barForm() const { return barForm_.get(); }
    // Announces, stores, then writes the preferences; the default removes the key.
    void setBarForm(BarForm form);
    // The count as the bar shows it in `form` (the chosen one by default):
    // label() for days, "1 wk, 5 days" or "1y 2m 3d" in the interface language
    // for the others. A count before the start date, or one ICU cannot write,
    // keeps label()'s form.
    QString barLabel() const { return barLabel(barForm()); }
    QString barLabel(BarForm form) const;

    // Whether a desktop notification marks each milestone, kept under
    // "milestoneAlerts" (absent: no).
    bool milestoneAlerts() const { return milestoneAlerts_.get(); }
    // Announces, stores, then writes the preferences; off removes the key.
    void setMilestoneAlerts(bool on);
    // The milestone the count reaches today; none without a start date.
    std::optional<Milestone> milestoneToday() const;
    // Whether the user was told of the milestone of day `days` or a later one
    // of this start date's count, as kept under "milestoneTold".
    bool milestoneTold(std::int64_t days) const;
    void setMilestoneTold(std::int64_t days);
    // "100 days today", "1 year today".
    static QString milestoneText(const Milestone& milestone);
    // "Next: 100 days, in 12 days"; empty without a start date.
    QString nextMilestoneText() const;

    // The preferences file was found too large or too deeply nested to read: it
    // is left as it is, and changes hold for this session only.
    bool preferencesTooLarge() const;
    // What the panel says then.
    static QString preferencesTooLargeText();

    // "since " and the start date in the locale's long style; empty without a start date.
    QString sinceText() const;
    // "1 year, 2 months, 1 week, 3 days", "0 days"; empty without a start date.
    QString breakdown() const;

private:
    void readUnreadStartDate();
    void readBarForm();
    void readMilestoneAlerts();
    std::optional<CivilDate> startDay() const;
    DateComponents elapsedComponents() const;

    static constexpr const char* key = "startDate";
    static constexpr const char* barFormKey = "showInBar";
    static constexpr const char* alertsKey = "milestoneAlerts";
    static constexpr const char* toldKey = "milestoneTold";

    Environment env_;
    ObservableObjectPublisher objectWillChange_;
    Published<std::optional<Date>> startDate_{objectWillChange_, std::nullopt};
    Published<Date> today_{objectWillChange_, Date()};
    Published<BarForm> barForm_{objectWillChange_, BarForm::days};
    Published<bool> milestoneAlerts_{objectWillChange_, false};
    // The preferences could not be read yet: the stored date is still to come.
    bool startDateUnread_ = false;
};

} // namespace qm
