#pragma once
// The texts users know for the socket error numbers (10004 to 11001), the
// same on every platform.

namespace filesend {

// The text for a socket error number; null for a number that has none.
const char* socket_error_text(int number);

}  // namespace filesend
