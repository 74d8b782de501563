#pragma once
// The names a folder on Windows cannot hold, whatever the system the rule
// runs on: a fetch on Windows refuses them with a reason instead of failing
// at the create (or, for a device name, opening the device).

#include <string>
#include <string_view>

namespace filesend {

// Why a Windows folder cannot hold a file of this UTF-8 name, said of it (to
// follow "it"), or an empty text when it can: a device name Windows reserves
// (CON, CONIN$, CONOUT$, PRN, AUX, NUL, COM1-9, LPT1-9, in any case, with
// any extension), a trailing dot or space (Windows drops them), one of
// <>:"/\|?* or a control character.
std::string windows_unusable_name_reason(std::string_view name);

}  // namespace filesend
