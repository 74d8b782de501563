// filesend-receive: the window that receives the file a sender offers.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "base/standard_streams.h"
#include "controller/receive_command_line.h"
#include "controller/receive_worker.h"
#include "ui/application.h"
#include "ui/qt_translations.h"
#include "ui/receive_settings.h"
#include "ui/receive_window.h"
#include "ui/system_dialogs.h"
#include "ui/system_receive_dialogs.h"

namespace {

// --help and --version need no display: the manual page is made from them.
std::optional<int> answer_before_window(int& argc, char** argv) {
    // QCoreApplication needs no display. It is destroyed on return, before main makes the
    // QApplication, as only one application object may exist at a time.
    const QCoreApplication core(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // dirName() gives the last part of the path, so /usr/bin/filesend-receive becomes
    // filesend-receive.
    const auto answer =
        filesend::receive_help_or_version(filesend::arguments_after_program_name(arguments),
                                          QDir(arguments.first()).dirName().toStdString());
    if (!answer) return std::nullopt;
    return filesend::print_answer(*answer);
}

QString download_folder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // Qt returns an empty string when it cannot determine the location; the home folder then
    // stands in.
    return folder.isEmpty() ? QDir::homePath() : folder;
}

}  // namespace

int main(int argc, char* argv[]) {
    filesend::open_closed_standard_streams();
    // This runs before QApplication, whose constructor needs a working display platform.
    if (const auto status = answer_before_window(argc, argv)) return *status;
    QApplication application(argc, argv);
    filesend::set_up_application(application);
    // ReceiveSettings uses default-constructed QSettings objects, which find their storage by the
    // organization and application names, so this must be set before the first setting is read or
    // written.
    QCoreApplication::setOrganizationName(QStringLiteral("filesend"));
    QApplication::setDesktopFileName(QStringLiteral("filesend-receive"));
    // Qt has taken its own options (-platform, -style, ...) out by now.
    const filesend::ReadReceiveArguments read = filesend::read_receive_arguments(
        filesend::arguments_after_program_name(QCoreApplication::arguments()),
        QDir(QCoreApplication::arguments().first()).dirName().toStdString());
    // The arguments are read a second time here, and an answer at this point ends the program
    // before any window is made.
    if (read.answer) return filesend::print_answer(*read.answer);
    filesend::install_qt_translations(application);

    // The window keeps references to the dialogs, desktop, settings and worker, so they are locals
    // of main that live until run_application returns. They are made after the application and
    // destroyed before it.
    filesend::SystemDialogs start_failure_dialogs;
    filesend::SystemReceiveDialogs dialogs;
    filesend::SystemReceiveDesktop desktop;
    filesend::ReceiveSettings settings;
    filesend::ReceiveWorker worker;
    return filesend::run_application(application, start_failure_dialogs, [&] {
        return std::make_unique<filesend::ReceiveWindow>(
            filesend::ReceiveWindowParts{dialogs, desktop, worker, settings}, download_folder(),
            read.arguments);
    });
}
