#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qm {

// Asks for the name of a new counter and starts it. The name is checked as it
// is typed: one a counter cannot have says why, and cannot be confirmed.
class CounterNameDialog final : public QDialog {
    Q_OBJECT
public:
    explicit CounterNameDialog(std::function<void(const QString& name)> start,
                               QWidget* parent = nullptr);

    // Empties the field for the next name.
    void clear();

    QLineEdit* field() const { return field_; }
    QPushButton* startButton() const { return startButton_; }
    // Why the name in the field cannot be taken; empty when it can.
    QString problem() const;

private:
    void check();
    void start();

    std::function<void(const QString&)> start_;
    QLineEdit* field_;
    QLabel* problem_;
    QPushButton* startButton_;
};

} // namespace qm
