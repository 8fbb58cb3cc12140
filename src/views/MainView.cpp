/*
 * Builds the column of labels, date chooser, toggles and buttons and keeps it in step with the
 * settings. The constructor places the widgets, then orders them for reading, links the Tab chain
 * and fills in the texts. Later announcements from the settings come back to reload through the
 * watch. The login toggle goes another way: launchAtLogin_ holds its value, and the login item
 * service is told on a later turn of the event loop.
 */
#include "views/MainView.h"

#include "model/Settings.h"
#include "platform/core/Clock.h"
#include "platform/login/LoginItemService.h"
#include "views/DateChooser.h"
#include "views/ReadingOrder.h"
#include "views/ViewStyle.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

namespace qm {

// services_ is declared first in the class, so the login status, the chooser and the watch can use
// it here. While no start date is stored, the chooser is given the clock's now. watch_ is declared
// last, so it is made after the widgets that reload touches and destroyed before the other
// members.
MainView::MainView(ViewServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)),
      launchAtLogin_(services_.loginItem.status() == LoginItemService::Status::enabled),
      count_(new QLabel(this)), since_(new QLabel(this)), breakdown_(new QLabel(this)),
      chooser_(new DateChooser(
          {[this] { return services_.settings.startDate().value_or(services_.clock.now()); },
           [this](Date d) { services_.settings.setStartDate(d); }},
          services_.clock, this)),
      loginToggle_(new QCheckBox(tr("Open at login"), this)),
      milestoneToggle_(new QCheckBox(tr("Tell me at milestones"), this)),
      nextMilestone_(new QLabel(this)),
      notice_(new QLabel(Settings::preferencesTooLargeText(), this)),
      updateRowSlot_(new QVBoxLayout), checkButtonSlot_(new QHBoxLayout),
      quitButton_(new QPushButton(tr("Quit Quillmark"), this)),
      watch_(services_.settings.objectWillChange(), *this, [this] { reload(); }) {
    auto* layout = style::column(this);
    style::addCounterName(layout, services_.counterName, this);
    style::addHeader(layout, count_, 22, {since_, breakdown_});
    notice_->setWordWrap(true);
    notice_->setTextFormat(Qt::PlainText);
    layout->addWidget(notice_);

    layout->addWidget(style::divider(this));
    auto* startDate = new QLabel(tr("Start date"), this);
    startDate->setFont(style::headlineFont());
    startDate->setBuddy(chooser_->field());
    layout->addWidget(startDate);
    layout->addWidget(chooser_);
    layout->addWidget(style::divider(this));

    loginToggle_->setChecked(launchAtLogin_);
    connect(loginToggle_, &QCheckBox::toggled, this, &MainView::setLaunchAtLogin);
    layout->addWidget(loginToggle_);
    // The comparison lets only a real change through, so a toggle that merely catches up with the
    // settings writes nothing back.
    connect(milestoneToggle_, &QCheckBox::toggled, this, [this](bool on) {
        if (on != services_.settings.milestoneAlerts())
            services_.settings.setMilestoneAlerts(on);
    });
    // The next milestone reads as the toggle's own second line.
    auto* milestones = new QVBoxLayout;
    milestones->setSpacing(4);
    milestones->addWidget(milestoneToggle_);
    nextMilestone_->setWordWrap(true);
    style::makeSecondary(nextMilestone_);
    milestones->addWidget(nextMilestone_);
    layout->addLayout(milestones);

    // Slot for the update row; empty, it takes no room.
    updateRowSlot_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(updateRowSlot_);
    // The builder is optional: without it updateRow_ stays null, and orderTabs leaves the row out
    // of the chain.
    if (services_.makeUpdateRow)
        updateRowSlot_->addWidget(updateRow_ = services_.makeUpdateRow(this));

    auto* bottom = new QHBoxLayout;
    // Slot for the check button.
    checkButtonSlot_->setContentsMargins(0, 0, 0, 0);
    bottom->addLayout(checkButtonSlot_);
    if (services_.makeCheckButton)
        checkButtonSlot_->addWidget(checkButton_ = services_.makeCheckButton(this));
    bottom->addStretch();
    // No shortcut: Return never quits.
    quitButton_->setAutoDefault(false);
    connect(quitButton_, &QPushButton::clicked, this, [this] { services_.quit(); });
    bottom->addWidget(quitButton_);
    layout->addLayout(bottom);

    followLayoutOrder(*this);
    orderTabs();
    reload();
}

bool MainView::event(QEvent* event) {
    // The update row asks for a new layout whenever its content changes.
    if (event->type() == QEvent::LayoutRequest)
        orderTabs();
    return QWidget::event(event);
}

void MainView::orderTabs() {
    std::vector<QWidget*> order{chooser_->field(), chooser_->calendar(), loginToggle_,
                                milestoneToggle_};
    // findChildren also returns labels and containers, so the focus policy picks out those where
    // Tab may stop.
    if (updateRow_)
        for (QWidget* w : updateRow_->findChildren<QWidget*>())
            if (w->focusPolicy() & Qt::TabFocus)
                order.push_back(w);
    if (checkButton_)
        order.push_back(checkButton_);
    order.push_back(quitButton_);
    // Links neighbours in pairs: with neither update row nor check button, five controls take four
    // links. Running it again relinks the chain with what the update row holds by then.
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void MainView::reload() {
    const Settings& settings = services_.settings;
    count_->setText(settings.label());
    since_->setText(settings.sinceText());
    breakdown_->setText(settings.breakdown());
    chooser_->reload();
    if (milestoneToggle_->isChecked() != settings.milestoneAlerts()) {
        // Blocked, so that taking over the stored value does not pass for a change made by the
        // user.
        const QSignalBlocker block(milestoneToggle_);
        milestoneToggle_->setChecked(settings.milestoneAlerts());
    }
    nextMilestone_->setText(settings.nextMilestoneText());
    nextMilestone_->setVisible(settings.milestoneAlerts());
    notice_->setVisible(settings.preferencesTooLarge());
}

// The early return ends the round trip with launchAtLoginChanged. Say the user ticks the box and
// registering fails with the status not enabled: this runs again with false, unticks the box
// silently and queues an unregister. If that fails too and the status is still not enabled, false
// meets false and nothing more is queued.
void MainView::setLaunchAtLogin(bool value) {
    if (value == launchAtLogin_)
        return;
    launchAtLogin_ = value;
    if (loginToggle_->isChecked() != value) {
        const QSignalBlocker block(loginToggle_);
        loginToggle_->setChecked(value);
    }
    // Like any reaction to a change of the value, the login item follows on the next turn.
    QMetaObject::invokeMethod(
        this, [this, value] { launchAtLoginChanged(value); }, Qt::QueuedConnection);
}

void MainView::launchAtLoginChanged(bool value) {
    LoginItemService& service = services_.loginItem;
    const auto error = value ? service.registerApp() : service.unregisterApp();
    // On failure the toggle shows what the service reports, which may run this once more.
    if (error)
        setLaunchAtLogin(service.status() == LoginItemService::Status::enabled);
}

} // namespace qm
