#include <windows.h>

#include <csignal>
#include <optional>
#include <stdexcept>
#include <utility>

#include "base/unique_handle_windows.h"
#include "base/wide_text.h"
#include "tests/support/child_process.h"

namespace filesend::test_support {
namespace {

HANDLE handle_of(std::intptr_t process) { return reinterpret_cast<HANDLE>(process); }

// One argument as the C runtime's command-line parser reads it back:
// backslashes double only before a quote.
std::wstring quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        text += c;
    }
    text.append(2 * backslashes, L'\\');
    return text + L"\"";
}

std::wstring command_line(const std::string& program, const std::vector<std::string>& args) {
    std::wstring line = quoted(wide_from_utf8(program));
    for (const std::string& arg : args) line += L" " + quoted(wide_from_utf8(arg));
    return line;
}

// A handle the child inherits as one of its standard streams.
class InheritedFile {
public:
    InheritedFile(const std::filesystem::path& path, DWORD access, DWORD disposition) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        handle_ = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                              disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) {
            throw std::runtime_error("cannot open " + path.string() + " for a child");
        }
    }
    ~InheritedFile() { CloseHandle(handle_); }
    InheritedFile(const InheritedFile&) = delete;
    InheritedFile& operator=(const InheritedFile&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

// A console control event reaches every process of a console. The children
// share one console of the test's own (hidden), on which the test itself
// ignores Ctrl-C: an event meant for a child never reaches the test or
// whatever started it.
void share_a_console_of_the_tests_own() {
    static const bool made = [] {
        FreeConsole();
        if (!AllocConsole()) return false;
        ShowWindow(GetConsoleWindow(), SW_HIDE);
        SetConsoleCtrlHandler(nullptr, TRUE);
        return true;
    }();
    if (!made) throw std::runtime_error("cannot make a console for the child processes");
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::filesystem::path& work_dir,
                           const std::filesystem::path& log_dir, ChildInput input_kind) {
    static int counter = 0;
    const std::string stem =
        "child" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++counter);
    stdout_path_ = log_dir / (stem + ".out");
    stderr_path_ = log_dir / (stem + ".err");
    share_a_console_of_the_tests_own();
    // The child inherits the pipe's read end only: closing the write end here
    // ends its stdin.
    WindowsHandle pipe_read;
    WindowsHandle pipe_write;
    std::optional<InheritedFile> null_input;
    if (input_kind == ChildInput::pipe) {
        HANDLE read_end = nullptr;
        HANDLE write_end = nullptr;
        if (!CreatePipe(&read_end, &write_end, nullptr, 0)) {
            throw std::runtime_error("cannot make a pipe for a child");
        }
        pipe_read = WindowsHandle(read_end);
        pipe_write = WindowsHandle(write_end);
        SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    } else {
        null_input.emplace(L"NUL", GENERIC_READ, OPEN_EXISTING);
    }
    const InheritedFile output(stdout_path_, GENERIC_WRITE, CREATE_ALWAYS);
    const InheritedFile errors(stderr_path_, GENERIC_WRITE, CREATE_ALWAYS);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = null_input ? null_input->get() : pipe_read.get();
    startup.hStdOutput = output.get();
    startup.hStdError = errors.get();
    std::wstring line = command_line(program, args);
    PROCESS_INFORMATION started{};
    // A process group of its own, so that a console control event sent to it
    // reaches the child only.
    if (!CreateProcessW(wide_from_utf8(program).c_str(), line.data(), nullptr, nullptr, TRUE,
                        CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT, nullptr,
                        work_dir.c_str(), &startup, &started)) {
        throw std::runtime_error("cannot start " + program);
    }
    CloseHandle(started.hThread);
    process_ = reinterpret_cast<std::intptr_t>(started.hProcess);
    process_id_ = started.dwProcessId;
    // The write end stays open here past this constructor.
    HANDLE kept = nullptr;
    if (pipe_write.valid() &&
        DuplicateHandle(GetCurrentProcess(), pipe_write.get(), GetCurrentProcess(), &kept, 0, FALSE,
                        DUPLICATE_SAME_ACCESS)) {
        input_ = reinterpret_cast<std::intptr_t>(kept);
    }
}

void ChildProcess::close_input() {
    if (input_ != -1) CloseHandle(handle_of(std::exchange(input_, -1)));
}

ChildProcess::~ChildProcess() {
    close_input();
    if (!exit_code_) {
        TerminateProcess(handle_of(process_), 1);
        WaitForSingleObject(handle_of(process_), INFINITE);
    }
    CloseHandle(handle_of(process_));
}

std::optional<int> ChildProcess::wait_for_exit(std::chrono::milliseconds within) {
    if (exit_code_) return exit_code_;
    if (WaitForSingleObject(handle_of(process_), static_cast<DWORD>(within.count())) ==
        WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(handle_of(process_), &code);
        exit_code_ = static_cast<int>(code);
    }
    return exit_code_;
}

bool ChildProcess::send_signal(int signal) {
    if (exit_code_) return false;
    switch (signal) {
        case SIGINT:
            return GenerateConsoleCtrlEvent(CTRL_C_EVENT, process_id_) != 0;
        case SIGBREAK:
            return GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, process_id_) != 0;
        default:
            return TerminateProcess(handle_of(process_), static_cast<UINT>(128 + signal)) != 0;
    }
}

}  // namespace filesend::test_support
