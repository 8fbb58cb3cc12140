#pragma once

#include "platform/login/LoginItemService.h"

#include <QStringList>

namespace qm::test {

// A login-item service whose answers a test sets.
struct FakeLoginItem final : LoginItemService {
    Status current = Status::notRegistered;
    bool registerFails = false;
    bool unregisterFails = false;
    // Whether a successful registration shows as enabled (it may wait for approval).
    bool registerEnables = true;
    QStringList calls;

    Status status() const override { return current; }
    std::optional<LoginItemError> registerApp() override {
        calls << QStringLiteral("register");
        if (registerFails)
            return LoginItemError{QStringLiteral("denied")};
        if (registerEnables)
            current = Status::enabled;
        return std::nullopt;
    }
    std::optional<LoginItemError> unregisterApp() override {
        calls << QStringLiteral("unregister");
        if (unregisterFails)
            return LoginItemError{QStringLiteral("denied")};
        current = Status::notRegistered;
        return std::nullopt;
    }
};

} // namespace qm::test
