// The tray backend alone: one item with a title, no model, views or timers.
// Set between the floor and the program, it shows what the backend costs.
#include "platform/tray/TrayStatusBar.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    qm::TrayStatusBar bar;
    const auto item = bar.statusItem();
    item->button()->setTitle(QStringLiteral("12 days"));
    return QApplication::exec();
}
