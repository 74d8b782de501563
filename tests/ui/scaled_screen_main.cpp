// The main of the runs on a 1280x800 screen at scale factor 2: both are fixed
// when the application starts, so each such run has a program of its own.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/application.h"

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" FILESEND_SMALL_SCREEN_CONFIG);
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication application(argc, argv);
    filesend::set_up_application(application);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
