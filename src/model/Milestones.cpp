/*
 * Finds the next milestone as the nearer of the next round count and the next anniversary;
 * checking a single day reruns that search from the day before.
 */
#include "model/Milestones.h"

#include <algorithm>
#include <initializer_list>

namespace qm {
namespace {

// The first round count after `days`.
std::int64_t nextRoundCount(std::int64_t days) {
    for (const std::int64_t early : {7, 30, 100, 200, 300, 365, 400, 500, 600, 700, 800, 900})
        if (days < early)
            return early;
    // Strictly later than `days`: 999 gives 1000, 1000 gives 2000.
    return (days / 1000 + 1) * 1000;
}

std::int64_t anniversaryDay(const CivilDate& start, std::int64_t years) {
    return daysBetween(start, addingYears(start, years));
}

// The first anniversary after `days`.
Milestone nextAnniversary(const CivilDate& start, std::int64_t days) {
    // 146,097 days make 400 Gregorian years: the estimate is off by one at most.
    std::int64_t years = std::max<std::int64_t>(1, days * 400 / 146097);
    // The two loops settle on the smallest year, from 1 up, whose anniversary is strictly after
    // `days`.
    while (years > 1 && anniversaryDay(start, years - 1) > days)
        --years;
    while (anniversaryDay(start, years) <= days)
        ++years;
    return {anniversaryDay(start, years), years};
}

} // namespace

Milestone nextMilestone(const CivilDate& start, std::int64_t days) {
    const Milestone anniversary = nextAnniversary(start, days);
    const std::int64_t round = nextRoundCount(days);
    // A tie goes to the anniversary: day 365 can be both.
    return round < anniversary.days ? Milestone{round, 0} : anniversary;
}

std::optional<Milestone> milestoneOn(const CivilDate& start, std::int64_t days) {
    if (days <= 0)
        return std::nullopt;
    // Day 100 matches, being the next after 99; day 101 does not, as 200 follows 100.
    const Milestone next = nextMilestone(start, days - 1);
    return next.days == days ? std::optional(next) : std::nullopt;
}

} // namespace qm
