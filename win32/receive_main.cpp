// The receive window program: answers --help and --version, reads
// [HOST[:PORT]] [--output FOLDER], else shows the window until it is closed.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "base/wide_text.h"
#include "controller/receive_command_line.h"
#include "controller/receive_worker.h"
#include "win32/application.h"
#include "win32/receive_window.h"
#include "win32/registry_receive_memory.h"
#include "win32/system_receive_dialogs.h"
#include "win32/window_program.h"

namespace {

constexpr char kProgram[] = "filesend-receive";

// The command line's words as UTF-8, the form the argument readers below take; the window is given
// its default folder in the same encoding.
std::vector<std::string> utf8_arguments() {
    std::vector<std::string> arguments;
    for (const std::wstring& word : filesend::win32::command_line_arguments()) {
        arguments.push_back(filesend::narrow_from_wide(word, CP_UTF8));
    }
    return arguments;
}

}  // namespace

// Arguments are settled before anything of the window is made: a help or version answer comes
// first, then any answer from reading the rest, and either one ends the program with tell_answer's
// result as exit code.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show_command) {
    using namespace filesend;
    const std::vector<std::string> arguments = utf8_arguments();
    if (const auto answer = receive_help_or_version(arguments, kProgram)) {
        return win32::tell_answer(*answer);
    }
    const ReadReceiveArguments read = read_receive_arguments(arguments, kProgram);
    if (read.answer) return win32::tell_answer(*read.answer);

    const win32::WindowProgram program;
    // The window keeps references to these three, so they stand outside the lambda that makes it
    // and last until run returns.
    win32::SystemReceiveDialogs dialogs;
    win32::RegistryReceiveMemory memory;
    ReceiveWorker worker;
    return program.run(show_command, [&] {
        return std::make_unique<win32::ReceiveWindow>(
            win32::ReceiveWindowParts{dialogs, worker, memory}, program.title(),
            narrow_from_wide(win32::download_folder(), CP_UTF8), read.arguments);
    });
}
