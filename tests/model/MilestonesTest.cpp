/*
 * Checks which day counts are milestones and which milestone follows. A table gives a start date
 * and a count of days, and each row is put to both milestoneOn and nextMilestone, so the two must
 * agree on the same calendar.
 */
#include "model/Milestones.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>

using namespace qm;

namespace qm {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// Milestone. A failure then prints {365, 1} as "365 days (1 years)" instead of raw bytes.
void PrintTo(const Milestone& m, std::ostream* os) {
    *os << m.days << " days" << (m.years ? " (" + std::to_string(m.years) + " years)" : "");
}
} // namespace qm

namespace {

struct MilestoneCase {
    const char* what;
    CivilDate start;
    std::int64_t days;
    // Empty when the day is no milestone.
    std::optional<Milestone> reached;
    Milestone next;
};

} // namespace

TEST(Milestones, RoundCountsAndAnniversariesAndTheNextOne) {
    constexpr CivilDate newYear{2026, 1, 1};
    // The year after it holds 29 February 2024.
    constexpr CivilDate beforeALeapDay{2023, 12, 21};
    // In a common year the anniversary falls on 28 February, 365 days on; 1,461 days on it is 29
    // February 2028.
    constexpr CivilDate leapDay{2024, 2, 29};
    // Milestone{days, years}, with 0 years for a round count. The next one is strictly later: at
    // 365 days from newYear it is 400, not 365 again. After 1,000 the hundreds stop, so 1,000
    // leads to the third anniversary at 3 * 365 + 1 = 1096.
    const MilestoneCase cases[] = {
        {"the start day", newYear, 0, std::nullopt, {7, 0}},
        {"before the start", newYear, -5, std::nullopt, {7, 0}},
        {"a week", newYear, 7, Milestone{7, 0}, {30, 0}},
        {"a day short of 30", newYear, 29, std::nullopt, {30, 0}},
        {"30 days", newYear, 30, Milestone{30, 0}, {100, 0}},
        {"100 days", newYear, 100, Milestone{100, 0}, {200, 0}},
        {"between hundreds", newYear, 150, std::nullopt, {200, 0}},
        {"a common year is 365 days", newYear, 365, Milestone{365, 1}, {400, 0}},
        {"365 days before the year is up", beforeALeapDay, 365, Milestone{365, 0}, {366, 1}},
        {"a year with 29 February", beforeALeapDay, 366, Milestone{366, 1}, {400, 0}},
        {"900 days", newYear, 900, Milestone{900, 0}, {1000, 0}},
        {"1,000 days", newYear, 1000, Milestone{1000, 0}, {1096, 3}},
        {"not every 100 after 1,000", newYear, 1100, std::nullopt, {1461, 4}},
        {"2,000 days", newYear, 2000, Milestone{2000, 0}, {2191, 6}},
        {"29 February in a common year: the 28th", leapDay, 365, Milestone{365, 1}, {400, 0}},
        {"29 February again", leapDay, 1461, Milestone{1461, 4}, {1826, 5}},
        {"the day before it", leapDay, 1460, std::nullopt, {1461, 4}},
        // 146,097 days make 400 years: far out, the anniversary is still found.
        {"10,000 years on", CivilDate{2000, 1, 1}, 3652424, std::nullopt, {3652425, 10000}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(milestoneOn(c.start, c.days), c.reached) << c.what;
        EXPECT_EQ(nextMilestone(c.start, c.days), c.next) << c.what;
    }
}
