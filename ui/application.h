#pragma once
// The application's start and end around its one window.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "ui/window_dialogs.h"

class QApplication;
class QWidget;

namespace filesend {

using WindowFactory = std::function<std::unique_ptr<QWidget>()>;

// What a command line asks to be answered before the window: only the exact
// words -h, --help, -V and --version (before any "--") ask; everything else
// is left for Qt and then for refuse_unknown_arguments.
enum class EarlyAnswer { none, help, version };
EarlyAnswer early_answer(const QStringList& arguments);

// Answers --help and --version before anything needs a display: the manual
// page is made from them on machines that have none. Returns the exit status
// when the program should end without a window. Options it does not know are
// left for refuse_unknown_arguments, since Qt's own (-platform, -style, ...)
// are only taken out of the command line by QApplication.
std::optional<int> answer_before_window(int& argc, char** argv);

// The window takes no arguments of its own: anything QApplication has left is
// reported on standard error and gives the usage status, 2.
std::optional<int> refuse_unknown_arguments(const QApplication& application);

// Takes the title from the executable's name, the version, the icon and the
// desktop entry.
void set_up_application(QApplication& application);

// Makes the window, shows it and runs the event loop until it has closed;
// returns the exit status. A window that cannot be made is reported in a box
// captioned "Application Error" and gives 1.
int run_application(QApplication& application, WindowDialogs& dialogs,
                    const WindowFactory& make_window);

}  // namespace filesend
