#include "win32/system_dialogs.h"

#include <filesystem>

#include "base/wide_text.h"
#include "win32/open_dialog.h"

namespace filesend::win32 {
namespace {

// Where the dialog opens: the folder and name of start_path.
OpenDialogStart start_at(const std::wstring& start_path) {
    if (start_path.empty()) return {};
    const std::filesystem::path path(start_path);
    return {.folder = path.parent_path().wstring(), .file_name = path.filename().wstring()};
}

}  // namespace

UINT message_box_style(const SendBox& box) {
    return box.icon == SendBox::Icon::error ? kMessageBoxStyle | MB_ICONERROR : kMessageBoxStyle;
}

void SystemDialogs::show_box(HWND owner, const SendBox& box) {
    MessageBoxW(owner, wide_from_utf8(box.text).c_str(), wide_from_utf8(box.caption).c_str(),
                message_box_style(box));
}

std::optional<std::wstring> SystemDialogs::choose_file(HWND owner, const std::wstring& start_path) {
    // A typed name that does not exist is taken as it is.
    return show_open_dialog(owner, FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR,
                            FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST, start_at(start_path));
}

}  // namespace filesend::win32
