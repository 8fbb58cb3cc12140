/*
 * Shows the real message box and inspects it from a timer, because runModal blocks until the box
 * is dismissed. The timer callback runs in the box's own event loop, copies what it sees into
 * locals and clicks the default button, and the checks follow once runModal has returned.
 */
#include "platform/system/MessageBoxAlert.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qm;

TEST(MessageBoxAlert, ShowsBothTextsModallyWithOneButtonAndReturnsWhenDismissed) {
    QString text, informative;
    qsizetype buttons = -1;
    bool modal = false;
    int polls = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            // At one poll per 10 ms this gives up after about five seconds and closes whatever is
            // open, so the modal loop can end.
            if (++polls > 500) // never hang the test run
                for (QWidget* widget : QApplication::topLevelWidgets())
                    widget->close();
            return;
        }
        // Stopped before the click, so no further poll looks for a box that is being dismissed.
        poll.stop();
        modal = box->isModal();
        text = box->text();
        informative = box->informativeText();
        buttons = box->buttons().size();
        box->defaultButton()->click();
    });
    poll.start(10);

    MessageBoxAlert().runModal(QStringLiteral("First line"), QStringLiteral("Second line."));

    EXPECT_TRUE(modal);
    EXPECT_EQ(text, QStringLiteral("First line"));
    EXPECT_EQ(informative, QStringLiteral("Second line."));
    EXPECT_EQ(buttons, 1);
}
