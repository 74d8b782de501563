// Shows one of the receive window's main boxes as the Win32 receive window
// shows it, made by its controller's texts from sample data, for a picture
// taken from outside (tests/win32/take_box_screenshot.sh).
//   box_screenshot_driver existing|continue|disk-full|sender-gone|done
// Once the box is drawn, its details unfolded, prints "shown LEFT TOP WIDTH
// HEIGHT" (its frame on the screen), holds it for FILESEND_SHOT_HOLD_SECONDS
// (4 by default), then closes it. Exits 0 when the box was shown.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/wide_text.h"
#include "tests/controller/sample_boxes.h"
#include "win32/system_receive_dialogs.h"

namespace {

using namespace filesend;

constexpr char kCaption[] = "filesend-receive";

HWND wait_for_box(const std::wstring& caption) {
    for (int tries = 0; tries < 200; ++tries) {
        if (const HWND box = FindWindowW(nullptr, caption.c_str())) return box;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return nullptr;
}

std::wstring text_of(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The buttons of the box that are none of its own: the one that unfolds
// the details.
std::vector<HWND> other_buttons(HWND box, const ReceiveBox& shown) {
    struct Search {
        std::vector<std::wstring> labels;
        std::vector<HWND> found;
    } search;
    for (const std::string& label : shown.buttons) search.labels.push_back(wide_from_utf8(label));
    EnumChildWindows(
        box,
        [](HWND child, LPARAM data) -> BOOL {
            auto& search = *reinterpret_cast<Search*>(data);
            wchar_t class_name[32] = {};
            GetClassNameW(child, class_name, 32);
            const std::wstring text = text_of(child);
            if (std::wstring(class_name) == L"Button" && !text.empty() &&
                std::find(search.labels.begin(), search.labels.end(), text) ==
                    search.labels.end()) {
                search.found.push_back(child);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const auto boxes = test_support::sample_boxes(kCaption);
    const std::string name = argc == 2 ? narrow_from_wide(argv[1], CP_UTF8) : "";
    if (boxes.count(name) == 0) {
        std::fprintf(stderr, "usage: box_screenshot_driver %s\n", test_support::kSampleBoxNames);
        return 2;
    }
    const ReceiveBox& box = boxes.at(name);
    bool shown = false;
    std::jthread watcher([&] {
        const HWND dialog = wait_for_box(wide_from_utf8(box.caption));
        if (dialog == nullptr) return;
        if (!box.details.empty()) {
            for (const HWND button : other_buttons(dialog, box)) {
                SendMessageW(button, BM_CLICK, 0, 0);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        RECT frame{};
        GetWindowRect(dialog, &frame);
        std::printf("shown %ld %ld %ld %ld\n", frame.left, frame.top, frame.right - frame.left,
                    frame.bottom - frame.top);
        std::fflush(stdout);
        shown = true;
        const char* hold = std::getenv("FILESEND_SHOT_HOLD_SECONDS");
        std::this_thread::sleep_for(std::chrono::seconds(hold != nullptr ? std::atoi(hold) : 4));
        PostMessageW(dialog, WM_CLOSE, 0, 0);
    });
    win32::SystemReceiveDialogs().show_box(nullptr, box);
    watcher.join();
    return shown ? 0 : 1;
}
