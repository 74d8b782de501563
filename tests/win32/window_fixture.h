#pragma once
// A window with scripted boxes, a folder for test files, and waits that run
// the window's messages for a bounded time.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "win32/send_window.h"
#include "win32/window_dialogs.h"

namespace filesend::win32::test {

// Records the boxes and the Browse dialog's start paths, and answers the
// dialog from a script (nothing: the user cancelled).
class FakeDialogs final : public WindowDialogs {
public:
    void show_box(HWND owner, const SendBox& box) override;
    std::optional<std::wstring> choose_file(HWND owner, const std::wstring& start_path) override;

    std::vector<SendBox> boxes;
    std::vector<HWND> box_owners;
    std::vector<std::wstring> start_paths;
    std::deque<std::optional<std::wstring>> answers;
};

// Runs the calling thread's messages until the condition holds or the time
// is up; returns whether it held.
bool run_messages_until(const std::function<bool()>& condition,
                        std::chrono::milliseconds limit = std::chrono::seconds(10));

// As the event loop hands a key to the window, the focus on focused.
// For a picture of a finished window: runs its messages for the seconds
// FILESEND_SHOT_HOLD_SECONDS gives, none without it.
void hold_for_a_picture();

void press_key(HWND window, HWND focused, WPARAM key);

// The control's place in its parent's client area.
RECT place_of(HWND control);

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { window->show(SW_SHOWNORMAL); }

    HWND part(SendPart which) const { return window->control(which); }
    void set_text(SendPart which, const std::wstring& text) const;
    void click(SendPart which) const;
    void press_send(const std::wstring& file_name, std::uint16_t port) const;
    // Browse, Send, Cancel, Exit.
    std::vector<bool> send_enabled() const;
    static std::vector<bool> idle() { return {true, true, false, true}; }
    static std::vector<bool> armed() { return {false, false, true, false}; }
    std::optional<SendPart> focused_part() const;
    // A file of `size` pattern bytes in the test's folder.
    std::wstring make_file(const std::wstring& name, std::size_t size) const;

    FakeDialogs dialogs;
    test_support::TempDir folder;
    std::unique_ptr<SendWindow> window = std::make_unique<SendWindow>(dialogs, "Win32_tests");
};

}  // namespace filesend::win32::test
