#pragma once
// The modal boxes and the open-file dialog the window uses. The window takes
// them through this interface so that tests can read what a box would have
// said and answer the file dialog themselves.

#include <windows.h>

#include <optional>
#include <string>

#include "controller/send_view.h"

namespace filesend::win32 {

class WindowDialogs {
public:
    virtual ~WindowDialogs() = default;

    // The box, modal to owner; returns once the user has closed it.
    virtual void show_box(HWND owner, const SendBox& box) = 0;

    // The system's open-file dialog: every file listed, one file, a name that
    // does not exist accepted as typed. Opens on start_path (folder and name)
    // unless it is empty. Returns the chosen path, or nothing when cancelled
    // or when the dialog failed.
    virtual std::optional<std::wstring> choose_file(HWND owner, const std::wstring& start_path) = 0;
};

}  // namespace filesend::win32
