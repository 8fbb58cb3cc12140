#pragma once

#include "views/ModelWatch.h"
#include "views/ViewServices.h"

#include <QWidget>

class QBoxLayout;
class QCheckBox;
class QLabel;
class QPushButton;

namespace qm {

class DateChooser;

// The panel once a start date exists: the count and its texts, the date
// chooser, "Open at login", "Tell me at milestones" and "Quit Quillmark".
class MainView final : public QWidget {
    Q_OBJECT
public:
    explicit MainView(ViewServices services, QWidget* parent = nullptr);

    void reload();

    bool launchAtLogin() const { return launchAtLogin_; }

    QLabel* countLabel() const { return count_; }
    QLabel* sinceLabel() const { return since_; }
    QLabel* breakdownLabel() const { return breakdown_; }
    DateChooser* chooser() const { return chooser_; }
    QCheckBox* loginToggle() const { return loginToggle_; }
    QCheckBox* milestoneToggle() const { return milestoneToggle_; }
    // "Next: 100 days, in 12 days", shown while milestones are told.
    QLabel* nextMilestoneLabel() const { return nextMilestone_; }
    // Shown while the preferences file is too large to read.
    QLabel* preferencesNotice() const { return notice_; }
    QPushButton* quitButton() const { return quitButton_; }
    // Where the update row goes: between the toggle and the bottom row.
    QBoxLayout* updateRowSlot() const { return updateRowSlot_; }
    // Where the check button goes: first in the bottom row.
    QBoxLayout* checkButtonSlot() const { return checkButtonSlot_; }

protected:
    bool event(QEvent* event) override;

private:
    // Tab goes through the controls in the order they show, top to bottom,
    // whatever order they were made in; the update row's come and go.
    void orderTabs();
    void setLaunchAtLogin(bool value);
    void launchAtLoginChanged(bool value);

    ViewServices services_;
    bool launchAtLogin_;
    QLabel* count_;
    QLabel* since_;
    QLabel* breakdown_;
    DateChooser* chooser_;
    QCheckBox* loginToggle_;
    QCheckBox* milestoneToggle_;
    QLabel* nextMilestone_;
    QLabel* notice_;
    QBoxLayout* updateRowSlot_;
    QBoxLayout* checkButtonSlot_;
    QWidget* updateRow_ = nullptr;
    QWidget* checkButton_ = nullptr;
    QPushButton* quitButton_;
    ModelWatch watch_;
};

} // namespace qm
