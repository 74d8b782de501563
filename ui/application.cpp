/*
 * Carries a program from its command line to the end of its event loop. answer_before_window comes
 * first, on a QCoreApplication that is gone when it returns, since Qt allows one application
 * object at a time and the QApplication is still to be built. refuse_unknown_arguments then reads
 * what that one left, and run_application makes and shows the window. From the two argument steps
 * an empty optional means carry on; a value is the status to exit with.
 */
#include "ui/application.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QWidget>
#include <cstdio>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "base/version.h"
#include "controller/send_command_line.h"
#include "controller/start_failure.h"
#include "ui/application_icon.h"

namespace filesend {
namespace {

// Needs an application object to exist already, because applicationFilePath depends on one.
void set_identity() {
    QCoreApplication::setApplicationName(
        application_title(QCoreApplication::applicationFilePath()));
    QCoreApplication::setApplicationVersion(QStringLiteral(FILESEND_VERSION));
}

}  // namespace

QString application_title(const QString& executable_path) {
    const QString file_name = executable_path.section(QLatin1Char('/'), -1);
    return QString::fromStdString(filesend::application_title(file_name.toStdString()));
}

std::vector<std::string> arguments_after_program_name(const QStringList& arguments) {
    std::vector<std::string> after;
    // Starts at 1 to pass over the program's name; a list of one or none gives an empty result.
    for (qsizetype i = 1; i < arguments.size(); ++i) after.push_back(arguments[i].toStdString());
    return after;
}

int print_answer(const CommandLineAnswer& answer) {
    std::fputs(answer.text.c_str(),
               answer.stream == CommandLineAnswer::Stream::output ? stdout : stderr);
    return answer.exit_status;
}

std::optional<int> answer_before_window(int& argc, char** argv) {
    const QCoreApplication core(argc, argv);
    set_identity();
    const QStringList arguments = QCoreApplication::arguments();
    const auto answer = send_help_or_version(arguments_after_program_name(arguments),
                                             arguments.first().toStdString());
    if (!answer) return std::nullopt;
    return print_answer(*answer);
}

std::optional<int> refuse_unknown_arguments(const QApplication& application,
                                            SendArguments& window) {
    ReadSendArguments read =
        read_send_arguments(arguments_after_program_name(application.arguments()));
    if (read.answer) return print_answer(*read.answer);
    // Reached only without an answer, so window keeps its former value when the program is to end.
    window = std::move(read.arguments);
    return std::nullopt;
}

void set_up_application(QApplication& application) {
    set_identity();
    QApplication::setDesktopFileName(QStringLiteral("filesend"));
    application.setWindowIcon(application_icon());
}

int run_application(QApplication& application, WindowDialogs& dialogs,
                    const WindowFactory& make_window) {
    // Declared outside the try so that it lives through the event loop; it is destroyed on return,
    // while the caller's application still exists.
    std::unique_ptr<QWidget> window;
    try {
        // Only making the window is guarded: an exception from show or exec passes on to the
        // caller.
        window = make_window();
    } catch (const std::exception& error) {
        const QString executable = QFileInfo(QApplication::applicationFilePath()).fileName();
        const SendBox box =
            start_failure_box(error_kind(error), executable.toStdString(), error.what());
        // There is no window yet to be the box's parent, hence nullptr.
        dialogs.show_error(nullptr, QString::fromStdString(box.caption),
                           QString::fromStdString(box.text));
        return 1;
    }
    window->show();
    return application.exec();
}

}  // namespace filesend
