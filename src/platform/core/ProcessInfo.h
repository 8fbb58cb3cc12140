#pragma once

#include <QString>
#include <cstdint>
#include <memory>

namespace qm {

// Marks long-running work of the process. Linux has no way to keep timers on
// time without also holding off sleep, and our wall-clock timers already catch
// up on wake, so the activity is only a token: it asks the system for nothing.
class ProcessInfo {
public:
    struct Activity {
        std::uint64_t options = 0;
        QString reason;
    };
    static constexpr std::uint64_t userInitiatedAllowingIdleSystemSleep = 0xEFFFFF;

    static std::shared_ptr<const Activity> beginActivity(std::uint64_t options,
                                                         const QString& reason) {
        return std::make_shared<const Activity>(Activity{options, reason});
    }
};

} // namespace qm
