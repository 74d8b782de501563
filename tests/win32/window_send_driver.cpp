// Makes the window, types a file name and a free port into it and presses
// Send, as a user would; prints the port, then runs the window until a
// receiver has fetched the file (its END seen) or a minute has passed.
//   window_send_driver FILE
// Exits 0 once the transfer has completed, 1 otherwise. For a receiver
// elsewhere (on the machine that runs Wine) to fetch from the window.
#include <windows.h>

#include <cstdio>
#include <string>

#include "base/wide_text.h"
#include "core/status_texts.h"
#include "tests/support/ports.h"
#include "tests/win32/window_fixture.h"

namespace {

using namespace filesend;
using namespace filesend::win32;

// Any box is a failure here: it is printed, never waited for.
class PrintedBoxes final : public WindowDialogs {
public:
    void show_box(HWND, const SendBox& box) override {
        std::fprintf(stderr, "window_send_driver: box: %s\n", box.text.c_str());
        shown = true;
    }
    std::optional<std::wstring> choose_file(HWND, const std::wstring&) override {
        return std::nullopt;
    }
    bool shown = false;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: window_send_driver FILE\n", stderr);
        return 2;
    }
    PrintedBoxes boxes;
    SendWindow window(boxes, "window_send_driver");
    window.show(SW_SHOWNORMAL);
    const std::uint16_t port = test_support::free_port();
    const std::wstring port_text = std::to_wstring(port);
    SetWindowTextW(window.control(SendPart::file_name_edit), argv[1]);
    SetWindowTextW(window.control(SendPart::port_edit), port_text.c_str());
    SendMessageW(window.control(SendPart::send_button), BM_CLICK, 0, 0);
    if (boxes.shown || !window.controller().service().listening()) return 1;
    std::printf("%u\n", static_cast<unsigned>(port));
    std::fflush(stdout);

    const std::wstring completed = wide_from_utf8(kStatusCompleted);
    const bool done = test::run_messages_until([&] { return window.status_text() == completed; },
                                               std::chrono::seconds(60));
    test::hold_for_a_picture();
    SendMessageW(window.handle(), WM_CLOSE, 0, 0);
    return done && window.closed() ? 0 : 1;
}
