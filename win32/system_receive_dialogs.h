#pragma once
// The receive window's boxes as the system's boxes (a message box where OK
// is the only button, a task dialog with the box's own buttons otherwise),
// Browse as the system's folder dialog, and the Explorer window showing a
// received file.

#include "win32/receive_dialogs.h"

namespace filesend::win32 {

class SystemReceiveDialogs final : public ReceiveDialogs {
public:
    std::size_t show_box(HWND owner, const ReceiveBox& box) override;
    // Needs COM started on the calling thread (apartment-threaded).
    std::optional<std::wstring> choose_folder(HWND owner,
                                              const std::wstring& start_folder) override;
    bool show_in_folder(const std::wstring& file_path) override;
};

// MessageBoxW's style for a box of one button: OK and the box's icon.
UINT receive_message_box_style(const ReceiveBox& box);

// The user's download folder (FOLDERID_Downloads), else the profile folder.
std::wstring download_folder();

}  // namespace filesend::win32
