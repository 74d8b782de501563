/*
 * Holds what a window program does around its window: reading the arguments, starting the common
 * controls and COM, and reporting a window that could not be made. The executable's path, read
 * once at construction, names the program in the title and the failure box.
 */
#include "win32/window_program.h"

// After <windows.h>, which they need.
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include "base/wide_text.h"
#include "controller/start_failure.h"
#include "win32/system_dialogs.h"

namespace filesend::win32 {
namespace {

std::wstring executable_path() {
    std::wstring path(MAX_PATH, L'\0');
    while (true) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A truncated path returns the full buffer size, so only a smaller length is complete;
        // otherwise the buffer doubles, 260 to 520. A failed call returns 0 and yields an empty
        // path.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

bool start_common_controls_and_com() {
    const INITCOMMONCONTROLSEX controls{
        sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    return SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

}  // namespace

std::vector<std::wstring> command_line_arguments() {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> arguments;
    for (int i = 1; i < count; ++i) arguments.emplace_back(words[i]);
    // The words share one block, freed only after they are copied.
    LocalFree(words);
    return arguments;
}

WindowProgram::WindowProgram()
    : com_started_(start_common_controls_and_com()), executable_(executable_path()) {}

WindowProgram::~WindowProgram() {
    // Each successful CoInitializeEx, S_FALSE included, needs one matching call on the same
    // thread; a failed one needs none.
    if (com_started_) CoUninitialize();
}

std::string WindowProgram::title() const { return application_title(executable_); }

int WindowProgram::tell_start_failure(const std::exception& error) const {
    // Without a separator, npos + 1 wraps to 0 and the whole path is kept.
    const std::wstring name = executable_.substr(executable_.find_last_of(L"\\/") + 1);
    SystemDialogs().show_box(
        nullptr,
        start_failure_box(error_kind(error), narrow_from_wide(name, CP_UTF8), error.what()));
    return 1;
}

}  // namespace filesend::win32
