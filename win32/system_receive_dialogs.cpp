#include "win32/system_receive_dialogs.h"

// After <windows.h>, which they need.
#include <commctrl.h>
#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <vector>

#include "base/wide_text.h"
#include "win32/open_dialog.h"

namespace filesend::win32 {
namespace {

constexpr int kFirstButtonId = 100;

// The escape button is the dialog's cancel button, IDCANCEL: Esc, the close
// box and the button itself all end the dialog with it, where the system
// lets only a button of that id take Esc.
int button_id(const ReceiveBox& box, std::size_t index) {
    return index == box.escape_button ? IDCANCEL : kFirstButtonId + static_cast<int>(index);
}

std::size_t button_index(const ReceiveBox& box, int id) {
    const int index = id - kFirstButtonId;
    if (id == IDCANCEL || index < 0 || static_cast<std::size_t>(index) >= box.buttons.size()) {
        return box.escape_button;
    }
    return static_cast<std::size_t>(index);
}

PCWSTR task_dialog_icon(ReceiveBox::Icon icon) {
    switch (icon) {
        case ReceiveBox::Icon::information:
        case ReceiveBox::Icon::question:
            return TD_INFORMATION_ICON;
        case ReceiveBox::Icon::warning:
            return TD_WARNING_ICON;
        case ReceiveBox::Icon::error:
            return TD_ERROR_ICON;
    }
    return nullptr;
}

std::size_t show_task_dialog(HWND owner, const ReceiveBox& box) {
    const std::wstring caption = wide_from_utf8(box.caption);
    const std::wstring text = wide_from_utf8(box.text);
    const std::wstring details = wide_from_utf8(box.details);
    std::vector<std::wstring> labels;
    for (const std::string& button : box.buttons) labels.push_back(wide_from_utf8(button));
    std::vector<TASKDIALOG_BUTTON> buttons;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        buttons.push_back({button_id(box, i), labels[i].c_str()});
    }
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = owner;
    // Esc and the close box cancel: the escape button is taken.
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.pszWindowTitle = caption.c_str();
    config.pszMainIcon = task_dialog_icon(box.icon);
    config.pszContent = text.c_str();
    if (!details.empty()) config.pszExpandedInformation = details.c_str();
    config.cButtons = static_cast<UINT>(buttons.size());
    config.pButtons = buttons.data();
    config.nDefaultButton = button_id(box, box.default_button);
    int pressed = 0;
    if (FAILED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) return box.escape_button;
    return button_index(box, pressed);
}

}  // namespace

// Every box is a task dialog, one button or several: its buttons are then the
// window's own words in the window's language (MessageBoxW names its OK in
// the system's), and its details fold away beneath the text.
std::size_t SystemReceiveDialogs::show_box(HWND owner, const ReceiveBox& box) {
    return show_task_dialog(owner, box);
}

std::optional<std::wstring> SystemReceiveDialogs::choose_folder(HWND owner,
                                                                const std::wstring& start_folder) {
    return show_open_dialog(owner, FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR, 0,
                            {.folder = start_folder, .file_name = std::nullopt});
}

// Explorer opens the folder with the file selected; where the file cannot be
// named (it was moved away), the folder alone.
bool SystemReceiveDialogs::show_in_folder(const std::wstring& file_path) {
    PIDLIST_ABSOLUTE item = nullptr;
    if (SUCCEEDED(SHParseDisplayName(file_path.c_str(), nullptr, &item, 0, nullptr))) {
        const HRESULT shown = SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
        CoTaskMemFree(item);
        if (SUCCEEDED(shown)) return true;
    }
    const std::wstring folder = file_path.substr(0, file_path.find_last_of(L"\\/"));
    // Above 32: the shell started something on the folder.
    const auto opened = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return opened > 32;
}

std::wstring download_folder() {
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Downloads, 0, nullptr, &path))) folder = path;
    CoTaskMemFree(path);
    if (!folder.empty()) return folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &path))) folder = path;
    CoTaskMemFree(path);
    return folder;
}

}  // namespace filesend::win32
