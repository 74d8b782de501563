#include <windows.h>

#include <algorithm>
#include <string>

#include "base/system_error_text.h"
#include "client/fetch_error.h"
#include "receive/standard_output.h"

namespace filesend {

// Straight to the handle: no text translation of the C runtime, and no
// console conversion (the bytes are a file's, not text).
void write_to_standard_output(std::span<const char> bytes) {
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    std::size_t accepted = 0;
    while (accepted < bytes.size()) {
        const auto wanted =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - accepted, 1 << 30));
        DWORD written = 0;
        if (::WriteFile(output, bytes.data() + accepted, wanted, &written, nullptr) == 0 ||
            written == 0) {
            const DWORD error = ::GetLastError();
            throw FetchWriteCutShort(
                std::string("Writing to standard output failed: ") +
                    system_error_text(static_cast<int>(error != 0 ? error : ERROR_WRITE_FAULT)),
                accepted);
        }
        accepted += written;
    }
}

}  // namespace filesend
