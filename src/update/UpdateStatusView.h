#pragma once

#include "platform/core/Observable.h"

#include <QWidget>

class QVBoxLayout;

namespace qm {

class Scheduler;
class UpdateChecker;
class UrlOpener;

// The main panel's row for the result of the latest update check: nothing
// while idle or checking, a confirmation or a failure notice after a manual
// check, and while a newer build is offered its version, notes, a download
// button (the default button: Return presses it) and how to install it.
// Re-reads the checker on the turn after each of its announcements.
class UpdateStatusView final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        UpdateChecker& updater;
        Scheduler& scheduler;
        UrlOpener& opener;
    };

    explicit UpdateStatusView(Services services, QWidget* parent = nullptr);

    // The colour of the offer's headline and of the title's update marker.
    static QColor accentColor();

protected:
    bool event(QEvent* e) override;

private:
    void rebuild();
    void clear();
    void applyVisibility();
    void addUpToDate();
    void addFailed();
    void addOffer();

    Services services_;
    QVBoxLayout* layout_;
    AnyCancellable subscription_;
};

} // namespace qm
