#include "update/CheckButton.h"

#include "update/UpdateChecker.h"

#include <QPointer>

namespace qm {

CheckButton::CheckButton(Services services, QWidget* parent)
    : QPushButton(parent), services_(services) {
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (busy_)
            return;
        services_.updater.check(true);
        // The state is stored by now; a second click must not start another check.
        reread();
    });
    subscription_ = services_.updater.objectWillChange().sink([this] {
        services_.scheduler.async([button = QPointer<CheckButton>(this)] {
            if (button)
                button->reread();
        });
    });
    reread();
}

void CheckButton::reread() {
    const bool checking = services_.updater.state().kind() == UpdateChecker::State::Case::checking;
    setText(checking ? tr("Checking…") : tr("Check for updates"));
    if (checking == busy_)
        return;
    busy_ = checking;
    // Looks disabled while busy but stays enabled: a disabled button would
    // hand the keyboard focus to another control.
    if (!busy_) {
        setPalette(QPalette());
        return;
    }
    QPalette dimmed = palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        for (const auto role : {QPalette::ButtonText, QPalette::Button, QPalette::WindowText})
            dimmed.setColor(group, role, dimmed.color(QPalette::Disabled, role));
    setPalette(dimmed);
}

} // namespace qm
