#include <QApplication>
#include <memory>

#include "ui/application.h"
#include "ui/qt_translations.h"
#include "ui/server_window.h"
#include "ui/system_dialogs.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    filesend::set_up_application(application);
    filesend::install_qt_translations(application);
    filesend::SystemDialogs dialogs;
    return filesend::run_application(application, dialogs, [&dialogs] {
        return std::make_unique<filesend::ServerWindow>(dialogs);
    });
}
