/*
 * Starts the send window's program: process-wide set-up first, then the answers that need no
 * window, then the application, its arguments and translations, and last the window, made by a
 * callback given to run_application.
 */
#include <QApplication>
#include <memory>

#include "base/standard_streams.h"
#include "service/descriptor_limit.h"
#include "ui/application.h"
#include "ui/qt_translations.h"
#include "ui/send_window.h"
#include "ui/system_dialogs.h"

int main(int argc, char* argv[]) {
    filesend::open_closed_standard_streams();
    filesend::raise_descriptor_limit();
    // Returning here comes before QApplication is made, so this path works without a display.
    if (const auto status = filesend::answer_before_window(argc, argv)) return *status;
    QApplication application(argc, argv);
    filesend::set_up_application(application);
    filesend::SendArguments arguments;
    if (const auto status = filesend::refuse_unknown_arguments(application, arguments)) {
        return *status;
    }
    filesend::install_qt_translations(application);
    filesend::SystemDialogs dialogs;
    // The callback holds references to dialogs and arguments, which live in main until
    // run_application returns.
    return filesend::run_application(application, dialogs, [&dialogs, &arguments] {
        auto window = std::make_unique<filesend::SendWindow>(dialogs);
        window->controller().allow_only(arguments.allowed);
        return window;
    });
}
