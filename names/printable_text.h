#pragma once
// Bytes that came from the network, made safe to show on a terminal or in a
// window.

#include <string>
#include <string_view>

namespace filesend {

// The text shown to the user for bytes that came from the network: printable
// UTF-8 stays; every byte of a control character (C0, DEL, C1), of a
// character that changes the layout, or that is no valid UTF-8 becomes \xNN.
std::string printable_text(std::string_view bytes);

}  // namespace filesend
