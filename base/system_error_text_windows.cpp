#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "base/system_error_text.h"
#include "base/wide_text.h"

namespace filesend {
namespace {

struct LocalFreeText {
    void operator()(wchar_t* text) const { LocalFree(text); }
};

}  // namespace

std::string system_error_description(int errnum) {
    wchar_t* buffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument receives the
    // address of the text the system allocates.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(errnum), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    const std::unique_ptr<wchar_t, LocalFreeText> owned(buffer);
    if (length == 0) return {};
    return narrow_from_wide({buffer, length}, CP_UTF8);
}

}  // namespace filesend
