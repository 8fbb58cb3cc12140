#pragma once

#include "platform/core/Observable.h"

#include <QPushButton>

namespace qm {

class Scheduler;
class UpdateChecker;

// Starts a manual update check. Reads "Checking…" and is disabled while the
// checker shows a check as running, "Check for updates" otherwise.
class CheckButton final : public QPushButton {
    Q_OBJECT
public:
    struct Services {
        UpdateChecker& updater;
        Scheduler& scheduler;
    };

    explicit CheckButton(Services services, QWidget* parent = nullptr);

private:
    void reread();

    Services services_;
    AnyCancellable subscription_;
};

} // namespace qm
