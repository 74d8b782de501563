#include "win32/system_dialogs.h"

#include <shobjidl.h>

#include <filesystem>

#include "base/wide_text.h"
#include "win32/com_pointer.h"

namespace filesend::win32 {
namespace {

// Where the dialog opens: the folder and name of start_path.
void open_on(IFileOpenDialog& dialog, const std::wstring& start_path) {
    if (start_path.empty()) return;
    const std::filesystem::path path(start_path);
    ComPointer<IShellItem> folder;
    const std::wstring folder_text = path.parent_path().wstring();
    if (!folder_text.empty() &&
        SUCCEEDED(SHCreateItemFromParsingName(folder_text.c_str(), nullptr, IID_IShellItem,
                                              reinterpret_cast<void**>(folder.out())))) {
        dialog.SetFolder(folder.get());
    }
    dialog.SetFileName(path.filename().wstring().c_str());
}

}  // namespace

UINT message_box_style(const Box& box) {
    UINT style = MB_OK | MB_APPLMODAL | MB_SETFOREGROUND;
    if (box.icon == Box::Icon::error) style |= MB_ICONERROR;
    return style;
}

void SystemDialogs::show_box(HWND owner, const Box& box) {
    MessageBoxW(owner, wide_from_utf8(box.text).c_str(), wide_from_utf8(box.caption).c_str(),
                message_box_style(box));
}

std::optional<std::wstring> SystemDialogs::choose_file(HWND owner, const std::wstring& start_path) {
    ComPointer<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IFileOpenDialog, reinterpret_cast<void**>(dialog.out())))) {
        return std::nullopt;
    }
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // A typed name that does not exist is taken as it is.
    options &= ~static_cast<FILEOPENDIALOGOPTIONS>(FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST);
    options |= FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR;
    dialog->SetOptions(options);
    open_on(*dialog.get(), start_path);
    if (FAILED(dialog->Show(owner))) return std::nullopt;
    ComPointer<IShellItem> chosen;
    if (FAILED(dialog->GetResult(chosen.out()))) return std::nullopt;
    PWSTR path = nullptr;
    if (FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path))) return std::nullopt;
    std::wstring result(path);
    CoTaskMemFree(path);
    return result;
}

}  // namespace filesend::win32
