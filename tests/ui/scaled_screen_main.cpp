// The main of the runs on a 1280x800 screen (or the one
// FILESEND_TEST_SCREEN_CONFIG gives) at scale factor 2: both are fixed when
// the application starts, so each such run has a program of its own. The
// texts are the Chinese desktop's, as the window tests read them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>

#include "texts/catalog.h"
#include "ui/application.h"

int main(int argc, char* argv[]) {
    // A run of its own may give another screen.
    const QByteArray screen = qEnvironmentVariableIsSet("FILESEND_TEST_SCREEN_CONFIG")
                                  ? qgetenv("FILESEND_TEST_SCREEN_CONFIG")
                                  : QByteArray(FILESEND_SMALL_SCREEN_CONFIG);
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screen);
    qputenv("QT_SCALE_FACTOR", "2");
    filesend::set_text_language(filesend::Language::chinese);
    QApplication application(argc, argv);
    filesend::set_up_application(application);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
