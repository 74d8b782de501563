#include <cstring>

#include "core/system_error_text_platform.h"

namespace filesend {

std::string system_error_description(int errnum) {
    // strerror_r has two incompatible signatures; strerror with a local copy
    // is enough here since no caller keeps the pointer.
    return std::strerror(errnum);
}

}  // namespace filesend
