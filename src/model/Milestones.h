#pragma once

#include "platform/core/Calendar.h"

#include <cstdint>
#include <optional>

namespace qm {

// A day worth marking in a count from a start date: 7, 30, 100 and 365 days,
// every 100 days up to 1,000, every 1,000 after that, and each anniversary.
struct Milestone {
    // The count on its day.
    std::int64_t days = 0;
    // The anniversary's number of years; 0 for a round count that is not one.
    std::int64_t years = 0;
    bool operator==(const Milestone&) const = default;
};

// The milestone reached on day `days` of a count from `start`, if that day is
// one. An anniversary that falls on a round count is told as the anniversary.
std::optional<Milestone> milestoneOn(const CivilDate& start, std::int64_t days);

// The first milestone after day `days` (which may lie before the start).
Milestone nextMilestone(const CivilDate& start, std::int64_t days);

} // namespace qm
