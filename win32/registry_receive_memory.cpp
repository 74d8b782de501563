/*
 * Keeps the receive folder and the list of senders as two values under key_ in HKEY_CURRENT_USER,
 * turning UTF-8 into wide text on the way in and back on the way out. A value that cannot be read
 * counts as nothing remembered.
 */
#include "win32/registry_receive_memory.h"

#include <windows.h>

#include "base/wide_text.h"

namespace filesend::win32 {
namespace {

constexpr wchar_t kFolderValue[] = L"ReceiveFolder";
constexpr wchar_t kSendersValue[] = L"ReceiveSenders";

// The value's data as wide characters (its terminators included); nothing
// when it is missing or of another type.
std::optional<std::wstring> read_value(const std::wstring& key, const wchar_t* name, DWORD flags) {
    DWORD bytes = 0;
    // Without a buffer the call only reports the size in bytes.
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, flags, nullptr, nullptr, &bytes) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    // One character to spare: 10 bytes give room for 6 characters, and 12 bytes are offered below.
    std::wstring data(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    // Also fails when the value has meanwhile outgrown the buffer.
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, flags, nullptr, data.data(), &bytes) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    // bytes now holds what was really written, so the spare room is cut off.
    data.resize(bytes / sizeof(wchar_t));
    return data;
}

// Nothing is lost when the registry refuses: the window goes on without.
void write_value(const std::wstring& key, const wchar_t* name, DWORD type,
                 const std::wstring& data) {
    RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name, type, data.data(),
                    static_cast<DWORD>(data.size() * sizeof(wchar_t)));
}

}  // namespace

std::optional<std::string> RegistryReceiveMemory::folder() const {
    const auto data = read_value(key_, kFolderValue, RRF_RT_REG_SZ);
    if (!data) return std::nullopt;
    // Stops at the first NUL, dropping the terminators read_value leaves in.
    const std::wstring folder(data->c_str());
    if (folder.empty()) return std::nullopt;
    return narrow_from_wide(folder, CP_UTF8);
}

void RegistryReceiveMemory::remember_folder(const std::string& folder) {
    std::wstring data = wide_from_utf8(folder);
    // The size stored for a REG_SZ has to count its terminator.
    data.push_back(L'\0');
    write_value(key_, kFolderValue, REG_SZ, data);
}

std::vector<std::string> RegistryReceiveMemory::senders() const {
    std::vector<std::string> senders;
    const auto data = read_value(key_, kSendersValue, RRF_RT_REG_MULTI_SZ);
    if (!data) return senders;
    // Strings one after the other, each ended by a NUL; an empty one ends the list.
    for (std::size_t start = 0; start < data->size();) {
        const std::size_t end = data->find(L'\0', start);
        // For "a", NUL, "bc", NUL, NUL, start goes 0, 2, 5; at 5 end equals start and the loop
        // stops.
        if (end == start || end == std::wstring::npos) break;
        senders.push_back(narrow_from_wide(data->substr(start, end - start), CP_UTF8));
        start = end + 1;
    }
    return senders;
}

void RegistryReceiveMemory::remember_senders(const std::vector<std::string>& senders) {
    std::wstring data;
    for (const std::string& sender : senders) {
        // An empty string would read back as the list's end and hide the senders after it.
        if (sender.empty()) continue;
        data += wide_from_utf8(sender);
        data.push_back(L'\0');
    }
    // Closes the list; with no senders this lone NUL reads back as an empty one.
    data.push_back(L'\0');
    write_value(key_, kSendersValue, REG_MULTI_SZ, data);
}

}  // namespace filesend::win32
