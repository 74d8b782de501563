/*
 * Drives a real window from the test's own thread and reads back what it shows. Text and clicks go
 * in as sent messages, which are handled before the call returns, while anything that comes later,
 * such as progress from another thread, needs run_messages_until to keep the queue moving.
 * FakeDialogs stands in for the boxes and the file dialog, so no test stops at a modal window.
 */
#include "tests/win32/window_fixture.h"

#include <cstdlib>
#include <fstream>

#include "win32/application.h"

namespace filesend::win32::test {

void FakeDialogs::show_box(HWND owner, const SendBox& box) {
    box_owners.push_back(owner);
    boxes.push_back(box);
}

std::optional<std::wstring> FakeDialogs::choose_file(HWND, const std::wstring& start_path) {
    start_paths.push_back(start_path);
    // An empty script counts as a cancel, just like a scripted nullopt.
    if (answers.empty()) return std::nullopt;
    std::optional<std::wstring> answer = answers.front();
    answers.pop_front();
    return answer;
}

bool run_messages_until(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // limit of zero.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Sleeps until a message comes, but no longer than 10 ms, because a condition set by
        // another thread wakes nothing here.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

void hold_for_a_picture() {
    const wchar_t* seconds = _wgetenv(L"FILESEND_SHOT_HOLD_SECONDS");
    if (seconds == nullptr) return;
    run_messages_until([] { return false; }, std::chrono::seconds(_wtoi(seconds)));
}

void press_key(HWND window, HWND focused, WPARAM key) {
    for (const UINT message : {WM_KEYDOWN, WM_CHAR, WM_KEYUP}) {
        MSG pressed{focused, message, key, 0, 0, {}};
        // The window gets the first chance at each message, and only those it declines go on to
        // the focused control.
        if (!take_window_key(window, pressed)) {
            TranslateMessage(&pressed);
            DispatchMessageW(&pressed);
        }
    }
    run_messages_until([] { return false; }, std::chrono::milliseconds(50));
}

RECT place_of(HWND control) {
    RECT place{};
    GetWindowRect(control, &place);
    // A RECT is passed as two points, hence the count of 2; a null source window means screen
    // coordinates.
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

void WindowTest::set_text(SendPart which, const std::wstring& text) const {
    SendMessageW(part(which), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void WindowTest::click(SendPart which) const { SendMessageW(part(which), BM_CLICK, 0, 0); }

void WindowTest::press_send(const std::wstring& file_name, std::uint16_t port) const {
    set_text(SendPart::file_name_edit, file_name);
    set_text(SendPart::port_edit, std::to_wstring(port));
    click(SendPart::send_button);
}

std::vector<bool> WindowTest::send_enabled() const {
    std::vector<bool> enabled;
    for (const SendPart button : {SendPart::browse_button, SendPart::send_button,
                                  SendPart::cancel_button, SendPart::exit_button}) {
        enabled.push_back(IsWindowEnabled(part(button)) != FALSE);
    }
    return enabled;
}

std::wstring WindowTest::make_file(const std::wstring& name, std::size_t size) const {
    const std::filesystem::path file = folder.path() / name;
    const std::string bytes = test_support::pattern_bytes(0, size);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned.
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
    return file.wstring();
}

std::optional<SendPart> WindowTest::focused_part() const {
    // GetFocus knows only the calling thread's windows, so this must run on the thread that made
    // the window.
    const HWND focused = GetFocus();
    for (int i = 0; i < kSendPartCount; ++i) {
        if (part(static_cast<SendPart>(i)) == focused) return static_cast<SendPart>(i);
    }
    return std::nullopt;
}

}  // namespace filesend::win32::test
