#include "platform/system/MessageBoxAlert.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>

namespace qm {

void MessageBoxAlert::runModal(const QString& messageText, const QString& informativeText) {
    QMessageBox box;
    box.setWindowTitle(QCoreApplication::applicationName());
    box.setIcon(QMessageBox::Warning);
    box.setText(messageText);
    box.setInformativeText(informativeText);
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    // The program has no window of its own: bring the box to the front once shown.
    QTimer::singleShot(0, &box, [&box] {
        box.raise();
        box.activateWindow();
    });
    box.exec();
}

} // namespace qm
