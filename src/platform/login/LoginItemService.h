#pragma once

#include <QString>
#include <optional>

namespace qm {

struct LoginItemError {
    QString message;
};

// Starts the running program when the user logs in.
class LoginItemService {
public:
    enum class Status { notRegistered, enabled };

    virtual ~LoginItemService() = default;
    virtual Status status() const = 0;
    // Each returns nothing on success, else why it failed.
    virtual std::optional<LoginItemError> registerApp() = 0;
    virtual std::optional<LoginItemError> unregisterApp() = 0;
};

} // namespace qm
