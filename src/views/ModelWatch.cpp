/*
 * Turns a publisher's announcements into queued calls of a reload function; a flag shared by the
 * sink and the queued call keeps a second call from being queued while one waits.
 */
#include "views/ModelWatch.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <memory>

namespace qm {

ModelWatch::ModelWatch(ObservableObjectPublisher& publisher, QObject& view,
                       std::function<void()> reload) {
    auto pending = std::make_shared<bool>(false);
    subscription_ =
        publisher.sink([target = QPointer<QObject>(&view), pending, reload = std::move(reload)] {
            if (!target || *pending)
                return;
            *pending = true;
            // Dropped with the view if it goes first.
            QMetaObject::invokeMethod(
                target,
                [pending, reload] {
                    *pending = false;
                    // The flag is already down, so a change announced during the reload queues
                    // another.
                    reload();
                },
                Qt::QueuedConnection);
        });
}

} // namespace qm
