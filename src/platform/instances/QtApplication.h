#pragma once

#include "platform/instances/Application.h"

namespace qm {

// Ends the Qt event loop, so main() returns.
class QtApplication final : public Application {
public:
    void terminate() override;
};

} // namespace qm
