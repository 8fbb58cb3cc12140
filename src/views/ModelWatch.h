#pragma once

#include "Observable.h"

#include <functional>
#include <memory>

namespace qm {

class Scheduler;

// Re-reads a view's model on the next turn after it announces a change, since
// the model announces before it stores. Announcements made before that turn
// give one re-read. Nothing runs once the watch is gone.
class ModelWatch {
public:
    ModelWatch(ObservableObjectPublisher& publisher, Scheduler& scheduler,
               std::function<void()> reload);

private:
    struct State {
        std::function<void()> reload;
        bool pending = false;
    };
    std::shared_ptr<State> state_;
    AnyCancellable subscription_;
};

} // namespace qm
