/*
 * Builds the first-run panel and turns the date picked in it into the stored start date. The
 * chooser reads and writes draft_ through two callbacks, and the draft goes to the settings when
 * startCounting runs. Changes announced by the settings come back through watch_ to reload, which
 * refreshes the chooser and the notice.
 */
#include "views/WelcomeView.h"

#include "model/Settings.h"
#include "platform/core/Clock.h"
#include "platform/login/LoginItemService.h"
#include "views/DateChooser.h"
#include "views/ReadingOrder.h"
#include "views/ViewStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace qm {

// The first initialiser moves from services, so the later ones read services_. Members are built
// in the header's order, which puts draft_ before the chooser that uses it and watch_ after the
// widgets that reload touches.
WelcomeView::WelcomeView(ViewServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), draft_(services_.clock.now()),
      chooser_(new DateChooser({[this] { return draft_; }, [this](Date d) { draft_ = d; }},
                               services_.clock, this)),
      quitButton_(new QPushButton(tr("Quit"), this)),
      startButton_(new QPushButton(tr("Start counting"), this)),
      notice_(new QLabel(Settings::preferencesTooLargeText(), this)),
      watch_(services_.settings.objectWillChange(), *this, [this] { reload(); }) {
    auto* layout = style::column(this);
    style::addCounterName(layout, services_.counterName, this);
    auto* title = new QLabel(tr("Welcome to Quillmark"), this);
    auto* explanation = new QLabel(tr("Pick the date you want to count from. You can change it "
                                      "any time by clicking the count in your menu bar."),
                                   this);
    style::addHeader(layout, title, 20, {explanation});
    notice_->setWordWrap(true);
    notice_->setTextFormat(Qt::PlainText);
    layout->addWidget(notice_);

    layout->addWidget(chooser_);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(quitButton_);
    buttons->addStretch();
    buttons->addWidget(startButton_);
    layout->addLayout(buttons);

    quitButton_->setAutoDefault(false);
    connect(quitButton_, &QPushButton::clicked, this, [this] { services_.quit(); });

    // The default button: Return anywhere in the panel starts counting.
    startButton_->setDefault(true);
    connect(startButton_, &QPushButton::clicked, this, &WelcomeView::startCounting);
    // Qt tells Return from the keypad's Enter, so each gets a shortcut; going through click()
    // means a disabled button ignores both.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, startButton_, &QPushButton::click);
    }
    followLayoutOrder(*this);
    notice_->setVisible(services_.settings.preferencesTooLarge());
}

void WelcomeView::reload() {
    chooser_->reload();
    notice_->setVisible(services_.settings.preferencesTooLarge());
}

void WelcomeView::startCounting() {
    // Comes before draft_ is read, so that an edit committed here is in the date stored below.
    chooser_->commitEditing();
    services_.settings.setStartDate(draft_);
    // Counting starts whether or not the login item could be registered.
    (void)services_.loginItem.registerApp();
}

} // namespace qm
