/*
 * Keeps one publisher per notification name, made when its first observer is added; posting a name
 * that was never observed does nothing.
 */
#include "platform/core/NotificationCenter.h"

namespace qm {

AnyCancellable NotificationCenter::addObserver(Notification name, std::function<void()> handler) {
    auto& publisher = publishers_[name];
    if (!publisher)
        publisher = std::make_unique<ObservableObjectPublisher>();
    return publisher->sink(std::move(handler));
}

void NotificationCenter::post(Notification name) {
    if (auto it = publishers_.find(name); it != publishers_.end())
        it->second->send();
}

} // namespace qm
