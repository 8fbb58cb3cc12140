#pragma once

#include "platform/core/Observable.h"

#include <functional>

class QObject;

namespace qm {

// Re-reads a view's model on the next turn of the event loop after it announces
// a change, since the model announces before it stores. Announcements made
// before that turn give one re-read; none runs once the view is gone.
class ModelWatch {
public:
    ModelWatch(ObservableObjectPublisher& publisher, QObject& view, std::function<void()> reload);

private:
    AnyCancellable subscription_;
};

} // namespace qm
