// The window program: answers --help and --version, else shows the window
// until it is closed.
#include <windows.h>

#include <memory>

#include "win32/application.h"
#include "win32/send_window.h"
#include "win32/system_dialogs.h"
#include "win32/window_program.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show_command) {
    using namespace filesend;
    SendArguments arguments;
    if (const auto status =
            win32::answer_command_line(win32::command_line_arguments(), arguments)) {
        return *status;
    }
    const win32::WindowProgram program;
    win32::SystemDialogs dialogs;
    return program.run(show_command, [&] {
        auto window = std::make_unique<win32::SendWindow>(dialogs, program.title());
        window->controller().allow_only(arguments.allowed);
        return window;
    });
}
