#include "win32/application.h"

#include <utility>

#include "base/wide_text.h"
#include "controller/send_command_line.h"
#include "controller/start_failure.h"

namespace filesend::win32 {
namespace {

enum class Stream { output, error };

bool write_to_handle(HANDLE handle, const std::wstring& text) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    if (GetFileType(handle) == FILE_TYPE_CHAR &&
        WriteConsoleW(handle, text.c_str(), static_cast<DWORD>(text.size()), &written, nullptr)) {
        return true;
    }
    const std::string bytes = narrow_from_wide(text, CP_UTF8);
    return WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) !=
           0;
}

// A program of the window subsystem has no console of its own: the text goes
// to the standard stream it was given (a pipe, a file), else to the console
// of the program that started it, else into a box.
void tell(Stream stream, const std::wstring& text) {
    const DWORD which = stream == Stream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
    if (write_to_handle(GetStdHandle(which), text)) return;
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, 0, nullptr);
        const bool written = write_to_handle(console, text);
        if (console != INVALID_HANDLE_VALUE) CloseHandle(console);
        FreeConsole();
        if (written) return;
    }
    MessageBoxW(nullptr, text.c_str(), L"filesend",
                MB_OK | (stream == Stream::error ? MB_ICONERROR : MB_ICONINFORMATION));
}

}  // namespace

std::string application_title(const std::wstring& executable_path) {
    const std::size_t folder_end = executable_path.find_last_of(L"\\/:");
    const std::wstring name =
        folder_end == std::wstring::npos ? executable_path : executable_path.substr(folder_end + 1);
    return filesend::application_title(narrow_from_wide(name, CP_UTF8));
}

std::optional<int> answer_command_line(const std::vector<std::wstring>& arguments) {
    SendArguments ignored;
    return answer_command_line(arguments, ignored);
}

std::optional<int> answer_command_line(const std::vector<std::wstring>& arguments,
                                       SendArguments& window) {
    std::vector<std::string> utf8_arguments;
    for (const std::wstring& argument : arguments) {
        utf8_arguments.push_back(narrow_from_wide(argument, CP_UTF8));
    }
    if (const auto answer = send_help_or_version(utf8_arguments, "filesend")) {
        return tell_answer(*answer);
    }
    ReadSendArguments read = read_send_arguments(utf8_arguments);
    if (read.answer) return tell_answer(*read.answer);
    window = std::move(read.arguments);
    return std::nullopt;
}

int tell_answer(const CommandLineAnswer& answer) {
    tell(answer.stream == CommandLineAnswer::Stream::output ? Stream::output : Stream::error,
         wide_from_utf8(answer.text));
    return answer.exit_status;
}

bool take_window_key(HWND window, MSG& message) {
    // The dialog manager turns Enter and Esc into IDOK and IDCANCEL, which
    // no control of the window has: the window is no dialog and names no
    // default button, so they press nothing.
    return IsWindow(window) && IsDialogMessageW(window, &message) != FALSE;
}

int run_event_loop(HWND window) {
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (take_window_key(window, message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

}  // namespace filesend::win32
