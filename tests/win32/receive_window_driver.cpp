// Makes the receive window with the real runner, fills it from a command
// line as a user's shortcut would, and presses Receive; runs the window until
// the receive has ended or two minutes have passed.
//   receive_window_driver HOST:PORT FOLDER [--cancel]
// Without --cancel: a box offering to continue a part is answered Continue
// (printed as "asked: continue"); the receive must end with a whole file,
// whose SHA-256 is printed ("sha256 HEX"). With --cancel: Cancel is pressed
// as soon as the bar shows bytes received; the receive must end stopped
// (the box that says the part was kept is printed as "told: TEXT").
// Any other box is a failure, printed and never waited for. Exits 0 when the
// receive ended as asked, 1 otherwise.
#include <windows.h>

// After <windows.h>, which it needs.
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/wide_text.h"
#include "controller/receive_command_line.h"
#include "controller/receive_texts.h"
#include "controller/receive_worker.h"
#include "tests/win32/window_fixture.h"
#include "win32/receive_window.h"

namespace {

using namespace filesend;
using namespace filesend::win32;

constexpr char kCaption[] = "receive_window_driver";

class DriverDialogs final : public ReceiveDialogs {
public:
    std::size_t show_box(HWND, const ReceiveBox& box) override {
        if (box.buttons == part_found_box(FoundPart{}, kCaption).buttons) {
            std::puts("asked: continue");
            std::fflush(stdout);
            return kResume;
        }
        // After Cancel, the box that says the part was kept.
        if (window != nullptr && window->controller().stage() == ReceiveStage::ready &&
            window->status_text() == wide_from_utf8(receive_stopped_status())) {
            std::printf("told: %s\n", box.text.c_str());
            std::fflush(stdout);
            return box.escape_button;
        }
        std::fprintf(stderr, "receive_window_driver: box: %s\n", box.text.c_str());
        unexpected = true;
        return box.escape_button;
    }
    std::optional<std::wstring> choose_folder(HWND, const std::wstring&) override {
        return std::nullopt;
    }
    bool show_in_folder(const std::wstring&) override { return true; }

    bool unexpected = false;
    ReceiveWindow* window = nullptr;
};

// Nothing is read or kept between runs.
class NoMemory final : public ReceiveMemory {
public:
    std::optional<std::string> folder() const override { return std::nullopt; }
    void remember_folder(const std::string&) override {}
    std::vector<std::string> senders() const override { return {}; }
    void remember_senders(const std::vector<std::string>&) override {}
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const bool cancel = argc == 4 && std::wstring(argv[3]) == L"--cancel";
    if (argc != 3 && !cancel) {
        std::fputs("usage: receive_window_driver HOST:PORT FOLDER [--cancel]\n", stderr);
        return 2;
    }
    const ReadReceiveArguments read = read_receive_arguments(
        {narrow_from_wide(argv[1], CP_UTF8), "--output", narrow_from_wide(argv[2], CP_UTF8)},
        "receive_window_driver");
    if (read.answer) {
        std::fputs(read.answer->text.c_str(), stderr);
        return 2;
    }
    DriverDialogs dialogs;
    NoMemory memory;
    ReceiveWorker worker;
    ReceiveWindow window({dialogs, worker, memory}, kCaption, "", read.arguments);
    dialogs.window = &window;
    window.show(SW_SHOWNORMAL);
    SendMessageW(window.control(ReceivePart::receive_button), BM_CLICK, 0, 0);
    ReceiveController& controller = window.controller();
    if (controller.stage() != ReceiveStage::receiving) return 1;

    const HWND bar = window.control(ReceivePart::progress_bar);
    const bool ended = test::run_messages_until(
        [&] {
            if (cancel && controller.stage() == ReceiveStage::receiving &&
                SendMessageW(bar, PBM_GETPOS, 0, 0) > 0) {
                SendMessageW(window.control(ReceivePart::cancel_button), BM_CLICK, 0, 0);
            }
            return controller.stage() == ReceiveStage::ready ||
                   controller.stage() == ReceiveStage::done;
        },
        std::chrono::minutes(2));
    std::fprintf(stderr, "receive_window_driver: %s\n",
                 narrow_from_wide(window.status_text(), CP_UTF8).c_str());
    const std::wstring digest = [&] {
        const HWND edit = window.control(ReceivePart::sha256_edit);
        std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(
            GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
        return text;
    }();
    test::hold_for_a_picture();
    SendMessageW(window.handle(), WM_CLOSE, 0, 0);
    if (!ended || dialogs.unexpected || !window.closed()) return 1;
    if (cancel) return controller.stage() == ReceiveStage::ready ? 0 : 1;
    if (controller.stage() != ReceiveStage::done) return 1;
    std::printf("sha256 %s\n", narrow_from_wide(digest, CP_UTF8).c_str());
    return 0;
}
