// The window's tests need one QApplication for the whole run; they run
// without a display, and read the texts a Chinese desktop shows.
#include <gtest/gtest.h>

#include <QApplication>

#include "texts/catalog.h"
#include "ui/application.h"

int main(int argc, char* argv[]) {
    // Also when the test list is read at build time, outside CTest.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    filesend::set_text_language(filesend::Language::chinese);
    QApplication application(argc, argv);
    filesend::set_up_application(application);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
