/*
 * Runs one IFileOpenDialog from its creation to the chosen path; options, folder and name are set
 * before Show, since they shape what it opens with. A start folder that cannot be made a shell
 * item is skipped.
 */
#include "win32/open_dialog.h"

#include "win32/com_pointer.h"

namespace filesend::win32 {

std::optional<std::wstring> show_open_dialog(HWND owner, FILEOPENDIALOGOPTIONS added,
                                             FILEOPENDIALOGOPTIONS removed,
                                             const OpenDialogStart& start) {
    ComPointer<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IFileOpenDialog, reinterpret_cast<void**>(dialog.out())))) {
        return std::nullopt;
    }
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // Clears before it sets, so a flag in both removed and added ends up on.
    dialog->SetOptions((options & ~removed) | added);
    ComPointer<IShellItem> folder;
    if (!start.folder.empty() &&
        SUCCEEDED(SHCreateItemFromParsingName(start.folder.c_str(), nullptr, IID_IShellItem,
                                              reinterpret_cast<void**>(folder.out())))) {
        dialog->SetFolder(folder.get());
    }
    if (start.file_name) dialog->SetFileName(start.file_name->c_str());
    // Cancelling also comes back as a failure code.
    if (FAILED(dialog->Show(owner))) return std::nullopt;
    ComPointer<IShellItem> chosen;
    if (FAILED(dialog->GetResult(chosen.out()))) return std::nullopt;
    PWSTR path = nullptr;
    // Fails for a shell item that has no file-system path.
    if (FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path))) return std::nullopt;
    std::wstring result(path);
    // The string is the caller's to free, once result holds its copy.
    CoTaskMemFree(path);
    return result;
}

}  // namespace filesend::win32
