// The receive window program: answers --help and --version, reads
// [HOST[:PORT]] [--output FOLDER], else shows the window until it is closed.
#include <windows.h>

// After <windows.h>, which they need.
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "base/wide_text.h"
#include "controller/receive_command_line.h"
#include "controller/receive_worker.h"
#include "controller/start_failure.h"
#include "win32/application.h"
#include "win32/receive_window.h"
#include "win32/registry_receive_memory.h"
#include "win32/system_dialogs.h"
#include "win32/system_receive_dialogs.h"

namespace {

constexpr char kProgram[] = "filesend-receive";

std::vector<std::string> arguments_after_program_name() {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) {
        arguments.push_back(filesend::narrow_from_wide(words[i], CP_UTF8));
    }
    LocalFree(words);
    return arguments;
}

std::wstring executable_path() {
    std::wstring path(MAX_PATH, L'\0');
    while (true) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// COM for the folder dialog and the shell, on the window's thread, for the
// program's life.
class ComApartment {
public:
    ComApartment() : started_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComApartment() {
        if (started_) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool started_;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show_command) {
    using namespace filesend;
    const std::vector<std::string> arguments = arguments_after_program_name();
    if (const auto answer = receive_help_or_version(arguments, kProgram)) {
        return win32::tell_answer(*answer);
    }
    const ReadReceiveArguments read = read_receive_arguments(arguments, kProgram);
    if (read.answer) return win32::tell_answer(*read.answer);

    const INITCOMMONCONTROLSEX controls{
        sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    const ComApartment com;
    const std::wstring executable = executable_path();
    win32::SystemDialogs start_failure_dialogs;
    win32::SystemReceiveDialogs dialogs;
    win32::RegistryReceiveMemory memory;
    ReceiveWorker worker;
    std::unique_ptr<win32::ReceiveWindow> window;
    try {
        window = std::make_unique<win32::ReceiveWindow>(
            win32::ReceiveWindowParts{dialogs, worker, memory},
            win32::application_title(executable),
            narrow_from_wide(win32::download_folder(), CP_UTF8), read.arguments);
    } catch (const std::exception& error) {
        const std::wstring name = executable.substr(executable.find_last_of(L"\\/") + 1);
        start_failure_dialogs.show_box(
            nullptr,
            start_failure_box(error_kind(error), narrow_from_wide(name, CP_UTF8), error.what()));
        return 1;
    }
    window->show(show_command);
    return win32::run_event_loop(window->handle());
}
