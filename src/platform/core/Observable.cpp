/*
 * Keeps a shared list of subscribers and calls them in the order they were added.
 */
#include "platform/core/Observable.h"

#include <algorithm>

namespace qm {

AnyCancellable ObservableObjectPublisher::sink(std::function<void()> receiveValue) {
    auto subscriber = std::make_shared<Subscriber>(Subscriber{std::move(receiveValue)});
    subscribers_->push_back(subscriber);
    // Held weakly, so a subscription may outlive its publisher; cancelling then only clears the
    // flag.
    std::weak_ptr<std::vector<std::shared_ptr<Subscriber>>> list = subscribers_;
    return AnyCancellable([list, subscriber] {
        subscriber->active = false;
        if (auto l = list.lock())
            std::erase(*l, subscriber);
    });
}

void ObservableObjectPublisher::send() {
    // A subscriber may cancel itself or others while being told.
    const auto snapshot = *subscribers_;
    // The flag is read just before each call, so a subscriber cancelled earlier in this round is
    // skipped; one added meanwhile waits for the next send.
    for (const auto& s : snapshot)
        if (s->active)
            s->fn();
}

std::size_t ObservableObjectPublisher::subscriberCount() const {
    return subscribers_->size();
}

} // namespace qm
