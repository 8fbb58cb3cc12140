#pragma once

#include <compare>

namespace qm {

// A point in time: seconds since 1970-01-01 00:00:00 UTC as a double.
// Equality is exact; order is time order.
class Date {
public:
    constexpr Date() = default;
    constexpr explicit Date(double secondsSince1970) : seconds_(secondsSince1970) {}

    constexpr double timeIntervalSince1970() const { return seconds_; }
    constexpr double timeIntervalSince(Date other) const { return seconds_ - other.seconds_; }
    constexpr Date addingTimeInterval(double seconds) const { return Date(seconds_ + seconds); }

    // Earlier than any moment the program deals with (year 1).
    static constexpr Date distantPast() { return Date(-62135596800.0); }

    constexpr bool operator==(const Date&) const = default;
    constexpr auto operator<=>(const Date& other) const { return seconds_ <=> other.seconds_; }

private:
    double seconds_ = 0.0;
};

} // namespace qm
