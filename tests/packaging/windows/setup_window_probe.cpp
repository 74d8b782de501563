// Starts a setup program and prints what its first window shows, the way a
// user reads it: the window's title, then the text of each control in it,
// one a line, in UTF-8. Then it ends the setup program. Under Wine's
// display-less driver the windows exist and answer as on Windows.
// Usage: setup_window_probe SETUP.exe [ARGUMENT...]
// Exits 0 once it has printed a window, 1 when none came within 60 s.

#include <windows.h>
// After <windows.h>, which it needs.
#include <shellapi.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

constexpr int kWaits = 600;  // of 100 ms
constexpr DWORD kSettleMs = 1000;

struct CloseHandleDeleter {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, CloseHandleDeleter>;

std::wstring quoted(const std::wstring& argument) { return L"\"" + argument + L"\""; }

std::wstring text_of(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

struct Search {
    DWORD process_id;
    HWND found;
};

BOOL CALLBACK note_window(HWND window, LPARAM search_address) {
    auto* search = reinterpret_cast<Search*>(search_address);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->process_id || !IsWindowVisible(window) || text_of(window).empty()) {
        return TRUE;
    }
    search->found = window;
    return FALSE;
}

BOOL CALLBACK note_child_text(HWND child, LPARAM texts_address) {
    const std::wstring text = text_of(child);
    if (!text.empty() && IsWindowVisible(child)) {
        reinterpret_cast<std::vector<std::wstring>*>(texts_address)->push_back(text);
    }
    return TRUE;
}

void print_line(const std::wstring& text) {
    const std::wstring line = text + L"\n";
    const int size = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), bytes.data(), size,
                        nullptr, nullptr);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
              &written, nullptr);
}

}  // namespace

int main() {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (words == nullptr || count < 2) {
        print_line(L"usage: setup_window_probe SETUP.exe [ARGUMENT...]");
        return 2;
    }
    std::wstring command_line = quoted(words[1]);
    for (int i = 2; i < count; ++i) command_line += L" " + std::wstring(words[i]);
    LocalFree(words);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started)) {
        print_line(L"cannot start " + command_line);
        return 1;
    }
    const OwnedHandle process(started.hProcess);
    const OwnedHandle thread(started.hThread);

    Search search{started.dwProcessId, nullptr};
    for (int wait = 0; wait < kWaits && search.found == nullptr; ++wait) {
        if (WaitForSingleObject(process.get(), 100) == WAIT_OBJECT_0) break;
        EnumWindows(note_window, reinterpret_cast<LPARAM>(&search));
    }
    int status = 1;
    if (search.found != nullptr) {
        // The page fills its texts in as it shows.
        Sleep(kSettleMs);
        print_line(text_of(search.found));
        std::vector<std::wstring> texts;
        EnumChildWindows(search.found, note_child_text, reinterpret_cast<LPARAM>(&texts));
        for (const std::wstring& text : texts) print_line(text);
        status = 0;
    } else {
        print_line(L"no window came");
    }
    TerminateProcess(process.get(), 1);
    WaitForSingleObject(process.get(), 10000);
    return status;
}
