#pragma once

#include "platform/core/Date.h"

namespace qm {

// Where "now" comes from. The running program reads the system's wall clock;
// tests use a virtual one.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;
};

class SystemClock final : public Clock {
public:
    Date now() const override;
    static SystemClock& instance();
};

} // namespace qm
