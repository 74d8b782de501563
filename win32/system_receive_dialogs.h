#pragma once
// The receive window's boxes as the system's task dialogs with the box's own
// buttons and details, Browse as the system's folder dialog, and the
// Explorer window showing a received file.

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

// The user's download folder (FOLDERID_Downloads), else the profile folder.
std::wstring download_folder();

}  // namespace filesend::win32
