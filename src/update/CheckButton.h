#pragma once

#include "platform/core/Observable.h"

#include <QPushButton>

namespace qm {

class Scheduler;
class UpdateChecker;

// Starts a manual update check. Reads "Checking…" and is busy while the
// checker shows a check as running (dimmed, a press does nothing, and the
// focus stays on it), "Check for updates" otherwise.
class CheckButton final : public QPushButton {
    Q_OBJECT
public:
    struct Services {
        UpdateChecker& updater;
        Scheduler& scheduler;
    };

    explicit CheckButton(Services services, QWidget* parent = nullptr);

    bool busy() const { return busy_; }

private:
    void reread();

    Services services_;
    AnyCancellable subscription_;
    bool busy_ = false;
};

} // namespace qm
