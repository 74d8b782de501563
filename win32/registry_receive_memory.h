#pragma once
// What the receive window remembers between runs, in the user's part of the
// registry: the folder (a string) and the last senders (a multi-string, most
// recent first) under HKCU\<key>.

#include <optional>
#include <string>
#include <vector>

#include "controller/receive_view.h"

namespace filesend::win32 {

inline constexpr wchar_t kReceiveSettingsKey[] = L"Software\\filesend";

class RegistryReceiveMemory final : public ReceiveMemory {
public:
    // key: below HKEY_CURRENT_USER.
    explicit RegistryReceiveMemory(std::wstring key = kReceiveSettingsKey) : key_(std::move(key)) {}

    std::optional<std::string> folder() const override;
    void remember_folder(const std::string& folder) override;
    std::vector<std::string> senders() const override;
    void remember_senders(const std::vector<std::string>& senders) override;

private:
    std::wstring key_;
};

}  // namespace filesend::win32
