#pragma once
// The application's start and end around its one window.

#include <QString>
#include <functional>
#include <memory>

#include "ui/window_dialogs.h"

class QApplication;
class QWidget;

namespace filesend {

using WindowFactory = std::function<std::unique_ptr<QWidget>()>;

// Takes the title from the executable's name, the icon and the desktop entry.
void set_up_application(QApplication& application);

// Makes the window, shows it and runs the event loop until it has closed;
// returns the exit status. A window that cannot be made is reported in a box
// captioned "Application Error" and gives 1.
int run_application(QApplication& application, WindowDialogs& dialogs,
                    const WindowFactory& make_window);

}  // namespace filesend
