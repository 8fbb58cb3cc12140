#pragma once

#include "platform/system/ApplicationLauncher.h"

namespace qm {

// Starts the bundle's executable as a detached process, without a shell, with
// `--replace` so that it takes over from a running instance.
class ProcessLauncher final : public ApplicationLauncher {
public:
    void openApplication(const QUrl& url, std::function<void(bool launched)> completion) override;
};

} // namespace qm
