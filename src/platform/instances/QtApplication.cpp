/*
 * Asks the event loop to exit with code 0.
 */
#include "platform/instances/QtApplication.h"

#include <QCoreApplication>

namespace qm {

void QtApplication::terminate() {
    QCoreApplication::quit();
}

} // namespace qm
