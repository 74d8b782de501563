#pragma once
// What the receive window asks of the system beyond its own controls: its
// modal boxes, the folder dialog and the folder shown with a file selected.
// The window takes them through this interface so that tests can read what
// a box would have said, press its buttons and answer the dialog themselves.

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>

#include "controller/receive_view.h"

namespace filesend::win32 {

class ReceiveDialogs {
public:
    virtual ~ReceiveDialogs() = default;

    // The box, modal to owner; returns the index of the button pressed (the
    // escape button when the box is closed otherwise).
    virtual std::size_t show_box(HWND owner, const ReceiveBox& box) = 0;
    // The system's folder dialog opened on start_folder; nothing: cancelled
    // or the dialog failed.
    virtual std::optional<std::wstring> choose_folder(HWND owner,
                                                      const std::wstring& start_folder) = 0;
    // Opens the file's folder with the file selected; false when nothing
    // could open it.
    virtual bool show_in_folder(const std::wstring& file_path) = 0;
};

}  // namespace filesend::win32
