#pragma once
// The application's start and end around its one window.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controller/send_command_line.h"
#include "ui/window_dialogs.h"

class QApplication;
class QWidget;

namespace filesend {

using WindowFactory = std::function<std::unique_ptr<QWidget>()>;

// The name the application shows in its boxes and its task-bar entry: the
// controller's title (controller/start_failure.h) of the executable's file
// name, "/opt/SERVER.EXE" giving "Server".
QString application_title(const QString& executable_path);

// Qt's arguments after the program's name, UTF-8.
std::vector<std::string> arguments_after_program_name(const QStringList& arguments);

// Prints the answer on its stream; returns its exit status.
int print_answer(const CommandLineAnswer& answer);

// Answers --help and --version before anything needs a display: the manual
// page is made from them on machines that have none. Returns the exit status
// when the program should end without a window. Options it does not know are
// left for refuse_unknown_arguments, since Qt's own (-platform, -style, ...)
// are only taken out of the command line by QApplication.
std::optional<int> answer_before_window(int& argc, char** argv);

// Reads what QApplication has left into `window` (see
// read_send_arguments): anything the window does not take is reported on
// standard error and gives the usage status, 2.
std::optional<int> refuse_unknown_arguments(const QApplication& application, SendArguments& window);

// Takes the title from the executable's name, the version, the icon and the
// desktop entry.
void set_up_application(QApplication& application);

// Makes the window, shows it and runs the event loop until it has closed;
// returns the exit status. A window that cannot be made is reported in the
// controller's start-failure box and gives 1.
int run_application(QApplication& application, WindowDialogs& dialogs,
                    const WindowFactory& make_window);

}  // namespace filesend
