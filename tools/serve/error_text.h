#pragma once
// Errors of the terminal programs read as the window's error box shows them.

#include <string>
#include <string_view>

namespace filesend {

// The message with "." added when it is not empty and its last character's
// code is above 0x2E. In UTF-8 the last byte of a longer character is above
// 0x7F, so the test on the last byte gives the same answer.
std::string error_box_text(std::string_view message);

}  // namespace filesend
