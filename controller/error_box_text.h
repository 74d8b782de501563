#pragma once
// The text of the error box.

#include <string>

namespace filesend {

// The message (UTF-8) with a final "." when it is not empty and its last
// character's code is above 0x2E; messages ending in ".", a blank, a control
// character or one of "!" to "-" are shown as they are. Every byte of a
// character beyond ASCII is above 0x2E, so the last byte decides.
std::string error_box_text(std::string message);

}  // namespace filesend
