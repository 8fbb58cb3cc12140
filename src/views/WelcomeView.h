#pragma once

// moc cannot parse the standard <compare> that Date.h needs.
#ifndef Q_MOC_RUN
#include "platform/core/Date.h"
#endif
#include "views/ModelWatch.h"
#include "views/ViewServices.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace qm {

class DateChooser;

// The first-run panel: a greeting, a date chooser and "Start counting".
class WelcomeView final : public QWidget {
    Q_OBJECT
public:
    explicit WelcomeView(ViewServices services, QWidget* parent = nullptr);

    void reload();
    // Stores the chosen date, then asks to be started at login; a failure there changes nothing.
    void startCounting();

    Date draft() const { return draft_; }
    DateChooser* chooser() const { return chooser_; }
    QPushButton* startButton() const { return startButton_; }
    QPushButton* quitButton() const { return quitButton_; }
    // Shown while the preferences file is too large to read.
    QLabel* preferencesNotice() const { return notice_; }

private:
    ViewServices services_;
    Date draft_;
    DateChooser* chooser_;
    QPushButton* quitButton_;
    QPushButton* startButton_;
    QLabel* notice_;
    ModelWatch watch_;
};

} // namespace qm
