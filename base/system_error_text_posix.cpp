#include <system_error>

#include "base/system_error_text.h"

namespace filesend {

// The standard library's system category gives the C library's text, and
// unlike strerror it is safe to call from any thread.
std::string system_error_description(int errnum) { return std::system_category().message(errnum); }

}  // namespace filesend
