#pragma once
// The system's open dialog (IFileOpenDialog), as Browse shows it in both
// windows: for a file in the send window, for a folder in the receive one.

#include <windows.h>

// After <windows.h>, which it needs.
#include <shobjidl.h>

#include <optional>
#include <string>

namespace filesend::win32 {

struct OpenDialogStart {
    std::wstring folder;                    // empty: the dialog's own choice
    std::optional<std::wstring> file_name;  // the name box's text, if any
};

// Shows the dialog over owner, with its own options less removed and with
// added, opened at start. Returns the file-system path chosen; nothing when
// it is cancelled or cannot be shown. Needs COM started on the calling
// thread (apartment-threaded).
std::optional<std::wstring> show_open_dialog(HWND owner, FILEOPENDIALOGOPTIONS added,
                                             FILEOPENDIALOGOPTIONS removed,
                                             const OpenDialogStart& start);

}  // namespace filesend::win32
