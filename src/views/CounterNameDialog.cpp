/*
 * Takes a name from the user, runs it through Counter::named at each change of the text, and
 * passes an accepted one to the callback given at construction. That same check drives the start
 * button, the problem line and the final decision on confirming. Clearing returns the dialog to
 * its initial state, which is also how the constructor finishes.
 */
#include "views/CounterNameDialog.h"

#include "model/Counter.h"
#include "views/ViewStyle.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

CounterNameDialog::CounterNameDialog(std::function<void(const QString&)> start, QWidget* parent)
    : QDialog(parent), start_(std::move(start)), field_(new QLineEdit(this)),
      problem_(new QLabel(this)), startButton_(nullptr) {
    setWindowTitle(tr("New counter"));
    auto* layout = new QVBoxLayout(this);
    // The window grows and shrinks with the line that says what is wrong.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* prompt = new QLabel(tr("Name of the new counter:"), this);
    prompt->setBuddy(field_);
    layout->addWidget(prompt);
    // QLineEdit counts UTF-16 units, and a character such as an emoji can take two, hence the
    // doubling.
    field_->setMaxLength(static_cast<int>(Counter::longestName) * 2);
    layout->addWidget(field_);
    problem_->setWordWrap(true);
    // It wraps in the width the field gives the window, and never widens it.
    problem_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    problem_->setTextFormat(Qt::PlainText);
    style::makeSecondary(problem_);
    layout->addWidget(problem_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    startButton_ = buttons->addButton(tr("Start counter"), QDialogButtonBox::AcceptRole);
    startButton_->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CounterNameDialog::start);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(field_, &QLineEdit::textChanged, this, &CounterNameDialog::check);
    field_->setMinimumWidth(300);
    clear();
}

void CounterNameDialog::clear() {
    field_->clear();
    // Clearing an already empty field emits no textChanged, so the check is run directly.
    check();
    field_->setFocus();
}

QString CounterNameDialog::problem() const {
    return Counter::named(field_->text()).error;
}

void CounterNameDialog::check() {
    const QString why = problem();
    // The button follows the reason itself, not the text shown, so it can be disabled while the
    // line stays hidden.
    startButton_->setEnabled(why.isEmpty());
    // Nothing typed yet is no mistake to point out.
    QString shown = field_->text().isEmpty() ? QString() : why;
    if (!shown.isEmpty())
        shown[0] = shown[0].toUpper();
    problem_->setText(shown);
    problem_->setVisible(!problem_->text().isEmpty());
}

void CounterNameDialog::start() {
    // Checked again here, so confirming does not depend on the button's state.
    const auto checked = Counter::named(field_->text());
    if (!checked.counter)
        return;
    // The dialog is closed before the callback runs, and the name comes from the checked counter,
    // not from the field.
    accept();
    start_(checked.counter->name());
}

} // namespace qm
