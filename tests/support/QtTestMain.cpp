// Runs GoogleTest inside a Qt application, so tests can use event loops,
// socket notifiers and widgets (on the offscreen platform).
#include "platform/core/Translations.h"

#include <QApplication>
#include <QStandardPaths>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Every test starts from the same zone and locale, whatever the machine's;
    // tests that need others set them for themselves.
    qputenv("TZ", "UTC");
    qputenv("LC_ALL", "en_US.UTF-8");
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QStandardPaths::setTestModeEnabled(true);
    qunsetenv("LANGUAGE");
    QApplication app(argc, argv);
    // The English catalogue, as in the program: it holds the plural forms.
    qm::Translations::install();
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
