// The window program: answers --help and --version, else shows the window
// until it is closed.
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
#include "controller/start_failure.h"
#include "win32/application.h"
#include "win32/server_window.h"
#include "win32/system_dialogs.h"

namespace {

std::vector<std::wstring> arguments_after_program_name() {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> arguments;
    for (int i = 1; i < count; ++i) arguments.emplace_back(words[i]);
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

// COM for the open-file dialog, on the window's thread, for the program's life.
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
    if (const auto status = win32::answer_command_line(arguments_after_program_name())) {
        return *status;
    }
    const INITCOMMONCONTROLSEX controls{
        sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    const ComApartment com;
    const std::wstring executable = executable_path();
    win32::SystemDialogs dialogs;
    std::unique_ptr<win32::ServerWindow> window;
    try {
        window =
            std::make_unique<win32::ServerWindow>(dialogs, win32::application_title(executable));
    } catch (const std::exception& error) {
        const std::wstring name = executable.substr(executable.find_last_of(L"\\/") + 1);
        dialogs.show_box(nullptr, start_failure_box(error_kind(error),
                                                    narrow_from_wide(name, CP_UTF8), error.what()));
        return 1;
    }
    window->show(show_command);
    return win32::run_event_loop(window->handle());
}
