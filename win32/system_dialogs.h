#pragma once
// The window's boxes as the system's message boxes, Browse as the system's
// open-file dialog.

#include "win32/window_dialogs.h"

namespace filesend::win32 {

class SystemDialogs final : public WindowDialogs {
public:
    void show_box(HWND owner, const SendBox& box) override;
    // Needs COM started on the calling thread (apartment-threaded).
    std::optional<std::wstring> choose_file(HWND owner, const std::wstring& start_path) override;
};

// The style every message box of the windows has: one OK button, modal to
// the application, brought to the front.
inline constexpr UINT kMessageBoxStyle = MB_OK | MB_APPLMODAL | MB_SETFOREGROUND;

// MessageBoxW's style for a box: one OK button, and the error icon or none.
UINT message_box_style(const SendBox& box);

}  // namespace filesend::win32
