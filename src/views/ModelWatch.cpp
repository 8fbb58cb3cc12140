#include "ModelWatch.h"

#include "Scheduler.h"

namespace qm {

ModelWatch::ModelWatch(ObservableObjectPublisher& publisher, Scheduler& scheduler,
                       std::function<void()> reload)
    : state_(std::make_shared<State>(State{std::move(reload)})) {
    subscription_ = publisher.sink([&scheduler, weak = std::weak_ptr<State>(state_)] {
        const auto state = weak.lock();
        if (!state || state->pending)
            return;
        state->pending = true;
        scheduler.async([weak] {
            if (const auto state = weak.lock()) {
                state->pending = false;
                state->reload();
            }
        });
    });
}

} // namespace qm
